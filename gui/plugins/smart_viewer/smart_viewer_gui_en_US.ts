<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>SMART_VIEWER_GUI</name>
    <message>
        <source>SMART_VIEWER_PURPOSE</source>
        <translation>Reads the SMART attributes that every hard disk and solid-state drive keeps about its own health: reallocated sectors, power-on hours, temperature and error counters. Reading them changes nothing on the drives.</translation>
    </message>
    <message>
        <source>RUN_TOOL</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>RUN_TOOL_TOOLTIP</source>
        <translation>Read the SMART attributes of every drive</translation>
    </message>
    <message>
        <source>ABORT_TOOL</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>TOOL_READY</source>
        <translation>Press Read to read the attributes.</translation>
    </message>
    <message>
        <source>TOOL_RUNNING</source>
        <translation>Reading the SMART attributes of every drive...</translation>
    </message>
    <message>
        <source>TOOL_ABORTING</source>
        <translation>Aborting...</translation>
    </message>
    <message>
        <source>TOOL_FINISHED</source>
        <translation>The SMART attributes were read.</translation>
    </message>
    <message>
        <source>TOOL_ABORTED</source>
        <translation>Reading was aborted.</translation>
    </message>
    <message>
        <source>ATTRIBUTE</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>VALUE</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>WORST</source>
        <translation>Worst</translation>
    </message>
    <message>
        <source>THRESHOLD</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>RAW_VALUE</source>
        <translation>Raw value</translation>
    </message>
    <message>
        <source>ATTRIBUTES_READ</source>
        <translation>Attributes read</translation>
    </message>
    <message>
        <source>ATTRIBUTES_FAILING</source>
        <translation>Attributes at or below their threshold</translation>
    </message>
    <message>
        <source>DRIVE_HEALTHY</source>
        <translation>Every attribute is above its threshold.</translation>
    </message>
    <message>
        <source>DRIVE_FAILING</source>
        <translation>At least one attribute has fallen to its threshold: back up the drive and replace it.</translation>
    </message>
    <message>
        <source>REPORT</source>
        <translation>Report</translation>
    </message>
</context>
</TS>
