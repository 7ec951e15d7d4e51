<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>STORAGE</name>
    <message>
        <source>STORAGE</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>SMART_VIEWER</source>
        <translation>SMART viewer</translation>
    </message>
    <message>
        <source>SMART_VIEWER_DESCRIPTION</source>
        <translation>Shows the SMART attributes of a drive</translation>
    </message>
    <message>
        <source>HARD_DISK_DRIVE</source>
        <translation>Hard disk drive</translation>
    </message>
    <message>
        <source>STORAGE_CONTROLLERS</source>
        <translation>Storage controllers</translation>
    </message>
    <message>
        <source>SATA_CONTROLLER</source>
        <translation>SATA controller</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>SERIAL_NUMBER</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>CAPACITY</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>INTERFACE</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>ROTATION_RATE</source>
        <translation>Rotation rate</translation>
    </message>
    <message>
        <source>IO</source>
        <translation>I/O ports</translation>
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
        <source>MEMORY</source>
        <translation>Memory range</translation>
    </message>
    <message>
        <source>IRQ</source>
        <translation>Interrupt</translation>
    </message>
    <message>
        <source>NUMBER</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>SOLID_STATE_DRIVE</source>
        <translation>Solid-state drive</translation>
    </message>
    <message>
        <source>NVME_CONTROLLER</source>
        <translation>NVMe controller</translation>
    </message>
    <message>
        <source>USB_DRIVE</source>
        <translation>USB drive</translation>
    </message>
    <message>
        <source>USB_STORAGE</source>
        <translation>USB storage</translation>
    </message>
    <message>
        <source>SMART_STATUS</source>
        <translation>SMART status</translation>
    </message>
    <message>
        <source>SMART_STATUS_DESCRIPTION</source>
        <translation>Reads the drive's SMART attributes and compares them with their thresholds</translation>
    </message>
    <message>
        <source>READING_SMART_ATTRIBUTES</source>
        <translation>Reading SMART attributes</translation>
    </message>
    <message>
        <source>CHECKING_THRESHOLDS</source>
        <translation>Checking thresholds</translation>
    </message>
    <message>
        <source>SMART_STATUS_OK</source>
        <translation>SMART status is good</translation>
    </message>
    <message>
        <source>SMART_ATTRIBUTES_READ</source>
        <translation>SMART attributes read</translation>
    </message>
    <message>
        <source>REALLOCATED_SECTORS</source>
        <translation>Reallocated sectors</translation>
    </message>
    <message>
        <source>REALLOCATED_SECTORS_DESCRIPTION</source>
        <translation>Counts the sectors the drive has replaced with spare ones</translation>
    </message>
    <message>
        <source>COUNTING_REALLOCATED_SECTORS</source>
        <translation>Counting reallocated sectors</translation>
    </message>
    <message>
        <source>REALLOCATED_SECTORS_FOUND</source>
        <translation>Reallocated sectors found</translation>
    </message>
    <message>
        <source>SHORT_SELF_TEST</source>
        <translation>Short self-test</translation>
    </message>
    <message>
        <source>SHORT_SELF_TEST_DESCRIPTION</source>
        <translation>Runs the drive's built-in short self-test</translation>
    </message>
    <message>
        <source>RUNNING_SELF_TEST</source>
        <translation>Running the self-test</translation>
    </message>
    <message>
        <source>SELF_TEST_COMPLETED</source>
        <translation>Self-test completed</translation>
    </message>
    <message>
        <source>SURFACE_SCAN</source>
        <translation>Surface scan</translation>
    </message>
    <message>
        <source>SURFACE_SCAN_DESCRIPTION</source>
        <translation>Reads every sector of the drive and verifies it</translation>
    </message>
    <message>
        <source>SCANNING_SURFACE</source>
        <translation>Scanning the surface</translation>
    </message>
    <message>
        <source>SURFACE_SCAN_COMPLETED</source>
        <translation>Surface scan completed</translation>
    </message>
    <message>
        <source>SECTORS_VERIFIED</source>
        <translation>Sectors verified</translation>
    </message>
    <message>
        <source>ACTIVITY_LIGHT</source>
        <translation>Activity light</translation>
    </message>
    <message>
        <source>ACTIVITY_LIGHT_DESCRIPTION</source>
        <translation>Makes the drive activity light blink and asks whether you saw it</translation>
    </message>
    <message>
        <source>BLINKING_ACTIVITY_LIGHT</source>
        <translation>Blinking the activity light</translation>
    </message>
    <message>
        <source>WAITING_FOR_ANSWER</source>
        <translation>Waiting for your answer</translation>
    </message>
    <message>
        <source>QUESTION</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>DID_THE_DRIVE_ACTIVITY_LIGHT_BLINK</source>
        <translation>Did the drive activity light blink?</translation>
    </message>
    <message>
        <source>LOOK_AT_THE_FRONT_OF_THE_COMPUTER</source>
        <translation>The light is on the front of the computer, next to the power button.</translation>
    </message>
    <message>
        <source>ACTIVITY_LIGHT_TOOLTIP</source>
        <translation>Usually a small light with a drive symbol</translation>
    </message>
    <message>
        <source>QUICK_TEST</source>
        <translation>Quick test</translation>
    </message>
    <message>
        <source>QUICK_TEST_DESCRIPTION</source>
        <translation>Checks the health data and runs the drives' own short self-test. Takes about a minute.</translation>
    </message>
    <message>
        <source>EXTENDED_TEST</source>
        <translation>Extended test</translation>
    </message>
    <message>
        <source>EXTENDED_TEST_DESCRIPTION</source>
        <translation>Checks the health data and reads every sector of the drives. Takes longer and may ask you to look at the computer.</translation>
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
    <message>
        <source>RAW_READ_ERROR_RATE</source>
        <translation>Raw read error rate</translation>
    </message>
    <message>
        <source>SPIN_UP_TIME</source>
        <translation>Spin-up time</translation>
    </message>
    <message>
        <source>START_STOP_COUNT</source>
        <translation>Start/stop count</translation>
    </message>
    <message>
        <source>REALLOCATED_SECTOR_COUNT</source>
        <translation>Reallocated sector count</translation>
    </message>
    <message>
        <source>POWER_ON_HOURS</source>
        <translation>Power-on hours</translation>
    </message>
    <message>
        <source>POWER_CYCLE_COUNT</source>
        <translation>Power cycle count</translation>
    </message>
    <message>
        <source>TEMPERATURE_CELSIUS</source>
        <translation>Temperature (°C)</translation>
    </message>
    <message>
        <source>CURRENT_PENDING_SECTOR</source>
        <translation>Current pending sectors</translation>
    </message>
    <message>
        <source>UDMA_CRC_ERROR_COUNT</source>
        <translation>UltraDMA CRC error count</translation>
    </message>
    <message>
        <source>WEAR_LEVELING_COUNT</source>
        <translation>Wear leveling count</translation>
    </message>
    <message>
        <source>TOTAL_LBAS_WRITTEN</source>
        <translation>Total LBAs written</translation>
    </message>
</context>
</TS>
