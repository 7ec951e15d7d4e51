<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>Translations</name>
    <message>
        <source>OK</source>
        <translation>OK (fr)</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>Erreur (fr)</translation>
    </message>
</context>
</TS>
