<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>Translations</name>
    <message>
        <source>OK</source>
        <translation>OK (de)</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>Fehler (de)</translation>
    </message>
</context>
</TS>
