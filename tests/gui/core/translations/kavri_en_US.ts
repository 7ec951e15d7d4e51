<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>Translations</name>
    <message>
        <source>OK</source>
        <translation>OK (en)</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>Error (en)</translation>
    </message>
    <message>
        <source>MAIN_ONLY</source>
        <translation>Main only (en)</translation>
    </message>
</context>
</TS>
