<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: MIT -->
<!-- Our own texts (those no start-up text file carries) in this language. -->
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>chromaset</name>
    <message>
        <source>Space available: %1</source>
        <translation>空き容量: %1</translation>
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
        <translation>バイト</translation>
    </message>
    <message>
        <source>There is not enough free space in %1 to install the profiles: %2 are needed, %3 are free.</source>
        <translation>%1 には、プロファイルをインストールするための空き容量が足りません。必要な容量は %2、空き容量は %3 です。</translation>
    </message>
    <message>
        <source>Nothing was copied.</source>
        <translation>何もコピーされていません。</translation>
    </message>
    <message>
        <source>The profiles were not copied.</source>
        <translation>プロファイルはコピーされていません。</translation>
    </message>
    <message>
        <source>The selection is larger than the free space.</source>
        <translation>選択した内容が空き容量を超えています。</translation>
    </message>
    <message>
        <source>installation completed</source>
        <translation>インストールが完了しました</translation>
    </message>
    <message>
        <source>installation cancelled</source>
        <translation>インストールはキャンセルされました</translation>
    </message>
    <message>
        <source>installation failed</source>
        <translation>インストールに失敗しました</translation>
    </message>
</context>
</TS>
