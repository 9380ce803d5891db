<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: MIT -->
<!-- A translation source with each kind of message the table's generator meets. -->
<TS version="2.1" language="xx" sourcelanguage="en">
<context>
    <name>chromaset</name>
    <message>
        <source>installation completed</source>
        <translation>インストールが完了しました</translation>
    </message>
    <message>
        <source>Fish &amp; chips &lt;%1&gt;</source>
        <translation>&quot;Poisson&quot; &amp; frites l&apos;&#65;&#x42; &lt;%1&gt;</translation>
    </message>
    <message>
        <location filename="somewhere.cpp" line="12"/>
        <source>Two
lines</source>
        <comment>a line end in both</comment>
        <translation>Zwei
Zeilen \ "quoted"</translation>
    </message>
    <message>
        <source>installation cancelled</source>
        <translation type="unfinished">not yet checked</translation>
    </message>
    <message>
        <source>installation failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space available: %1</source>
        <translation type="vanished">gone</translation>
    </message>
    <message>
        <source>GB</source>
        <translation></translation>
    </message>
</context>
</TS>
