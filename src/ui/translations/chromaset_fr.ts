<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: MIT -->
<!-- Our own texts (those no start-up text file carries) in this language. -->
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>chromaset</name>
    <message>
        <source>Space available: %1</source>
        <translation>Espace disponible : %1</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>Ko</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>octets</translation>
    </message>
    <message>
        <source>There is not enough free space in %1 to install the profiles: %2 are needed, %3 are free.</source>
        <translation>L’espace libre dans %1 ne suffit pas pour installer les profils : %2 sont nécessaires, %3 sont libres.</translation>
    </message>
    <message>
        <source>Nothing was copied.</source>
        <translation>Rien n’a été copié.</translation>
    </message>
    <message>
        <source>The profiles were not copied.</source>
        <translation>Les profils n’ont pas été copiés.</translation>
    </message>
    <message>
        <source>The selection is larger than the free space.</source>
        <translation>La sélection dépasse l’espace libre.</translation>
    </message>
    <message>
        <source>installation completed</source>
        <translation>installation terminée</translation>
    </message>
    <message>
        <source>installation cancelled</source>
        <translation>installation annulée</translation>
    </message>
    <message>
        <source>installation failed</source>
        <translation>échec de l’installation</translation>
    </message>
</context>
</TS>
