<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FIXTURE_GUI</name>
    <message>
        <source>FIXTURE_TITLE</source>
        <translation>Fixture tool</translation>
    </message>
</context>
</TS>
