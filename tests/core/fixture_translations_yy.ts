<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: MIT -->
<!-- A translation source without a single translation. -->
<TS version="2.1" language="yy" sourcelanguage="en">
<context>
    <name>chromaset</name>
    <message>
        <source>installation completed</source>
        <translation type="unfinished"/>
    </message>
</context>
</TS>
