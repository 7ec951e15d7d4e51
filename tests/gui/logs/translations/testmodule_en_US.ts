<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TestModule</name>
    <message>
        <source>TestModule</source>
        <translation>Test module</translation>
    </message>
    <message>
        <source>DISK</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>QUICK_TEST</source>
        <translation>Quick test</translation>
    </message>
    <message>
        <source>SUCCESS</source>
        <translation>Module says passed</translation>
    </message>
    <message>
        <source>NOT_FOUND</source>
        <translation>not found</translation>
    </message>
    <message>
        <source>READING</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>ANGLE</source>
        <translation>a &lt; b &amp; c</translation>
    </message>
    <message>
        <source>Vendor</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>Disk model</translation>
    </message>
</context>
</TS>
