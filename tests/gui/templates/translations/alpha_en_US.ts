<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>alpha</name>
    <message>
        <source>alpha</source>
        <translation>Alpha</translation>
    </message>
</context>
</TS>
