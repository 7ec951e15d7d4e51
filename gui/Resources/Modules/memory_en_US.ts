<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MEMORY</name>
    <message>
        <source>MEMORY</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>MEMORY_MODULE</source>
        <translation>Memory module</translation>
    </message>
    <message>
        <source>MEMORY_CONTROLLER</source>
        <translation>Memory controller</translation>
    </message>
    <message>
        <source>CHANNEL_A</source>
        <translation>Channel A</translation>
    </message>
    <message>
        <source>SLOT</source>
        <translation>Slot</translation>
    </message>
    <message>
        <source>MANUFACTURER</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>PART_NUMBER</source>
        <translation>Part number</translation>
    </message>
    <message>
        <source>SERIAL_NUMBER</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>SIZE</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>START</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>END</source>
        <translation>End</translation>
    </message>
    <message>
        <source>CHANNEL_B</source>
        <translation>Channel B</translation>
    </message>
    <message>
        <source>SPD_CHECK</source>
        <translation>SPD check</translation>
    </message>
    <message>
        <source>SPD_CHECK_DESCRIPTION</source>
        <translation>Reads the module's serial presence detect data and checks its checksum</translation>
    </message>
    <message>
        <source>READING_SPD_DATA</source>
        <translation>Reading SPD data</translation>
    </message>
    <message>
        <source>SPD_CHECKSUM_VALID</source>
        <translation>SPD checksum is valid</translation>
    </message>
    <message>
        <source>SPD_BYTES_READ</source>
        <translation>SPD bytes read</translation>
    </message>
    <message>
        <source>WALKING_ONES</source>
        <translation>Walking ones</translation>
    </message>
    <message>
        <source>WALKING_ONES_DESCRIPTION</source>
        <translation>Writes a single moving bit through every data line and reads it back</translation>
    </message>
    <message>
        <source>WRITING_PATTERN</source>
        <translation>Writing the pattern</translation>
    </message>
    <message>
        <source>VERIFYING_PATTERN</source>
        <translation>Verifying the pattern</translation>
    </message>
    <message>
        <source>PATTERN_ERRORS</source>
        <translation>Pattern errors</translation>
    </message>
    <message>
        <source>MARCH_C</source>
        <translation>March C</translation>
    </message>
    <message>
        <source>MARCH_C_DESCRIPTION</source>
        <translation>Runs the March C algorithm over all addresses</translation>
    </message>
    <message>
        <source>MARCH_ELEMENT_UP_WRITE</source>
        <translation>Writing upwards</translation>
    </message>
    <message>
        <source>MARCH_ELEMENT_UP_READ_WRITE</source>
        <translation>Reading and writing upwards</translation>
    </message>
    <message>
        <source>MARCH_ELEMENT_DOWN_READ_WRITE</source>
        <translation>Reading and writing downwards</translation>
    </message>
    <message>
        <source>MARCH_ELEMENT_READ</source>
        <translation>Reading back</translation>
    </message>
    <message>
        <source>MARCH_COMPLETED</source>
        <translation>March C completed</translation>
    </message>
    <message>
        <source>ADDRESSES_TESTED</source>
        <translation>Addresses tested</translation>
    </message>
    <message>
        <source>RANDOM_DATA</source>
        <translation>Random data</translation>
    </message>
    <message>
        <source>RANDOM_DATA_DESCRIPTION</source>
        <translation>Writes random data to the memory and verifies it</translation>
    </message>
    <message>
        <source>WRITING_RANDOM_DATA</source>
        <translation>Writing random data</translation>
    </message>
    <message>
        <source>VERIFYING_RANDOM_DATA</source>
        <translation>Verifying random data</translation>
    </message>
    <message>
        <source>RANDOM_DATA_COMPLETED</source>
        <translation>Random data test completed</translation>
    </message>
    <message>
        <source>QUICK_TEST</source>
        <translation>Quick test</translation>
    </message>
    <message>
        <source>QUICK_TEST_DESCRIPTION</source>
        <translation>Checks the memory modules' data and runs a short pattern test.</translation>
    </message>
    <message>
        <source>EXTENDED_TEST</source>
        <translation>Extended test</translation>
    </message>
    <message>
        <source>EXTENDED_TEST_DESCRIPTION</source>
        <translation>Runs thorough pattern tests over the whole memory. Takes longer.</translation>
    </message>
    <message>
        <source>USER_ANSWER</source>
        <translation>Answer given</translation>
    </message>
    <message>
        <source>PARAMETERS</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>NO_DEVICE_FOUND</source>
        <translation>No device</translation>
    </message>
    <message>
        <source>RUN_ABORTED</source>
        <translation>The run was stopped</translation>
    </message>
    <message>
        <source>SYSTEM_EVENT</source>
        <translation>Stopped by a system event</translation>
    </message>
    <message>
        <source>NO_TESTS</source>
        <translation>No test was run</translation>
    </message>
</context>
</TS>
