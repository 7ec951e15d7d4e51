<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>PROCESSOR</name>
    <message>
        <source>PROCESSOR</source>
        <translation>Processor</translation>
    </message>
    <message>
        <source>CENTRAL_PROCESSOR</source>
        <translation>Central processor</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>MANUFACTURER</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>CORES</source>
        <translation>Cores</translation>
    </message>
    <message>
        <source>THREADS</source>
        <translation>Threads</translation>
    </message>
    <message>
        <source>BASE_CLOCK</source>
        <translation>Base clock</translation>
    </message>
    <message>
        <source>CACHE_SIZE</source>
        <translation>Cache size</translation>
    </message>
    <message>
        <source>MICROCODE</source>
        <translation>Microcode</translation>
    </message>
    <message>
        <source>REGISTERS</source>
        <translation>Registers</translation>
    </message>
    <message>
        <source>REGISTERS_DESCRIPTION</source>
        <translation>Writes and reads back the general and control registers</translation>
    </message>
    <message>
        <source>TESTING_GENERAL_REGISTERS</source>
        <translation>Testing the general registers</translation>
    </message>
    <message>
        <source>TESTING_CONTROL_REGISTERS</source>
        <translation>Testing the control registers</translation>
    </message>
    <message>
        <source>INSTRUCTION_SETS</source>
        <translation>Instruction sets</translation>
    </message>
    <message>
        <source>INSTRUCTION_SETS_DESCRIPTION</source>
        <translation>Runs sample computations with each instruction set extension</translation>
    </message>
    <message>
        <source>TESTING_SSE</source>
        <translation>Testing SSE</translation>
    </message>
    <message>
        <source>TESTING_AVX</source>
        <translation>Testing AVX</translation>
    </message>
    <message>
        <source>TESTING_AVX2</source>
        <translation>Testing AVX2</translation>
    </message>
    <message>
        <source>TESTING_AES</source>
        <translation>Testing AES</translation>
    </message>
    <message>
        <source>INSTRUCTION_SETS_CHECKED</source>
        <translation>Instruction sets checked</translation>
    </message>
    <message>
        <source>CACHE</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>CACHE_DESCRIPTION</source>
        <translation>Tests each cache level with access patterns that fit it</translation>
    </message>
    <message>
        <source>TESTING_LEVEL_1_CACHE</source>
        <translation>Testing the level 1 cache</translation>
    </message>
    <message>
        <source>TESTING_LEVEL_2_CACHE</source>
        <translation>Testing the level 2 cache</translation>
    </message>
    <message>
        <source>TESTING_LEVEL_3_CACHE</source>
        <translation>Testing the level 3 cache</translation>
    </message>
    <message>
        <source>FLOATING_POINT</source>
        <translation>Floating point</translation>
    </message>
    <message>
        <source>FLOATING_POINT_DESCRIPTION</source>
        <translation>Computes known results on every core and compares them</translation>
    </message>
    <message>
        <source>COMPUTING_REFERENCE_RESULTS</source>
        <translation>Computing reference results</translation>
    </message>
    <message>
        <source>RUNNING_FLOATING_POINT_LOAD</source>
        <translation>Running the floating-point load</translation>
    </message>
    <message>
        <source>COMPARING_RESULTS</source>
        <translation>Comparing the results</translation>
    </message>
    <message>
        <source>RESULTS_MATCH</source>
        <translation>Results match</translation>
    </message>
    <message>
        <source>QUICK_TEST</source>
        <translation>Quick test</translation>
    </message>
    <message>
        <source>QUICK_TEST_DESCRIPTION</source>
        <translation>Checks the processor's registers and instruction sets.</translation>
    </message>
    <message>
        <source>EXTENDED_TEST</source>
        <translation>Extended test</translation>
    </message>
    <message>
        <source>EXTENDED_TEST_DESCRIPTION</source>
        <translation>Also tests the caches and runs a floating-point load. Takes longer.</translation>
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
