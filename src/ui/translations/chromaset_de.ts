<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: MIT -->
<!-- Our own texts (those no start-up text file carries) in this language. -->
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>chromaset</name>
    <message>
        <source>Space available: %1</source>
        <translation>Verfügbarer Speicherplatz: %1</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>Byte</translation>
    </message>
    <message>
        <source>There is not enough free space in %1 to install the profiles: %2 are needed, %3 are free.</source>
        <translation>In %1 ist nicht genügend freier Speicherplatz, um die Profile zu installieren: %2 werden benötigt, %3 sind frei.</translation>
    </message>
    <message>
        <source>Nothing was copied.</source>
        <translation>Es wurde nichts kopiert.</translation>
    </message>
    <message>
        <source>The profiles were not copied.</source>
        <translation>Die Profile wurden nicht kopiert.</translation>
    </message>
    <message>
        <source>The selection is larger than the free space.</source>
        <translation>Die Auswahl ist größer als der freie Speicherplatz.</translation>
    </message>
    <message>
        <source>installation completed</source>
        <translation>Installation abgeschlossen</translation>
    </message>
    <message>
        <source>installation cancelled</source>
        <translation>Installation abgebrochen</translation>
    </message>
    <message>
        <source>installation failed</source>
        <translation>Installation fehlgeschlagen</translation>
    </message>
</context>
</TS>
