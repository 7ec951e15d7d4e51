<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>TestModule</name>
    <message>
        <source>OK</source>
        <translation>OK (module)</translation>
    </message>
    <message>
        <source>MODULE_ONLY</source>
        <translation>Module only</translation>
    </message>
</context>
</TS>
