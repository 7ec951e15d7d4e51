<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Translations</name>
    <message>
        <source>SUCCESS</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>FAILED</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>ABORTED</source>
        <translation>Aborted</translation>
    </message>
    <message>
        <source>INVALID</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <source>NOT_APPLICABLE</source>
        <translation>Not applicable</translation>
    </message>
    <message>
        <source>RESULT_CODE</source>
        <translation>Result code</translation>
    </message>
    <message>
        <source>LOG_ENTRY_SUCCESS_MESSAGE</source>
        <translation>All tests passed</translation>
    </message>
    <message>
        <source>LOG_ENTRY_FAILED_MESSAGE</source>
        <translation>At least one test failed</translation>
    </message>
    <message>
        <source>LOG_ENTRY_WARNING_MESSAGE</source>
        <translation>Finished with warnings</translation>
    </message>
    <message>
        <source>LOG_ENTRY_ABORTED_MESSAGE</source>
        <translation>The run was aborted</translation>
    </message>
    <message>
        <source>LOG_ENTRY_INVALID_MESSAGE</source>
        <translation>The results are not valid</translation>
    </message>
    <message>
        <source>LOG_ENTRY_NOT_APPLICABLE_MESSAGE</source>
        <translation>No test applied</translation>
    </message>
    <message>
        <source>LOG_BROKEN_STATUS</source>
        <translation>Broken log</translation>
    </message>
    <message>
        <source>LOG_BROKEN_DESCRIPTION</source>
        <translation>The log of this run is damaged</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>MESSAGE</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>RESOURCES</source>
        <translation>Resources</translation>
    </message>
    <message>
        <source>RESOURCE_TYPE</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>INDEX</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>UDI</source>
        <translation>Device id</translation>
    </message>
    <message>
        <source>BACK_TO_RESULTS</source>
        <translation>Back to results</translation>
    </message>
    <message>
        <source>RESULT(S)</source>
        <translation>result(s)</translation>
    </message>
    <message>
        <source>HTML_FILES</source>
        <translation>HTML files </translation>
    </message>
    <message>
        <source>PDF_FILES</source>
        <translation>PDF files </translation>
    </message>
    <message>
        <source>SAVE_FILE</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>SYSTEM_VENDOR</source>
        <translation>Vendor</translation>
    </message>
    <message>
        <source>SYSTEM_MANUFACTURER</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>SYSTEM_SERIAL_NUMBER</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>BIOS_VERSION</source>
        <translation>BIOS version</translation>
    </message>
    <message>
        <source>PROCESSOR_LABEL</source>
        <translation>Processor</translation>
    </message>
    <message>
        <source>PROCESSOR_MANUFACTURER</source>
        <translation>Processor maker</translation>
    </message>
    <message>
        <source>SECTOR</source>
        <translation>sector</translation>
    </message>
    <message>
        <source>TOOL_TITLE</source>
        <translation>Tool title</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>Done</translation>
    </message>
</context>
</TS>
