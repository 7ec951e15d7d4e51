<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>Translations</name>
    <message>
        <source>ERROR</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>NOT_ENOUGH_PRIVILEGES_TEXT</source>
        <translation>Harvel Diagnostics needs administrator rights. Start it again as an administrator.</translation>
    </message>
    <message>
        <source>NOT_FIRST_APPLICATION_INSTANCE</source>
        <translation>Harvel Diagnostics or its console program is already running. Close it and try again.</translation>
    </message>
    <message>
        <source>MODULES_WITH_ERRORS</source>
        <translation>These diagnostic modules could not be loaded:</translation>
    </message>
    <message>
        <source>PLEASE_REINSTALL_MESSAGE</source>
        <translation>Reinstall the application to repair them.</translation>
    </message>
    <message>
        <source>NOT_AVAILABLE</source>
        <translation>Not available</translation>
    </message>
    <message>
        <source>CLOSE_CONFIRMATION_MESSAGE</source>
        <translation>A task is still running. Do you want to stop it and close Harvel Diagnostics?</translation>
    </message>
    <message>
        <source>ABOUT</source>
        <translation>About</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>No</translation>
    </message>
    <message>
        <source>BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>BACK_TOOLTIP</source>
        <translation>Go back to the previous step</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>NEXT_TOOLTIP</source>
        <translation>Go on to the next step</translation>
    </message>
    <message>
        <source>RUN_TESTS</source>
        <translation>Run Tests</translation>
    </message>
    <message>
        <source>RUN_ALL</source>
        <translation>Run All</translation>
    </message>
    <message>
        <source>RUN_ALL_TOOLTIP</source>
        <translation>Run the tests of every available module</translation>
    </message>
    <message>
        <source>RUN_TESTS_TOOLTIP</source>
        <translation>Start the selected tests</translation>
    </message>
    <message>
        <source>OF</source>
        <translation>of</translation>
    </message>
    <message>
        <source>RESULT(S)</source>
        <translation>result(s)</translation>
    </message>
    <message>
        <source>RESULT_CODE</source>
        <translation>Result code</translation>
    </message>
    <message>
        <source>DEVICES_LOADING_FAILED</source>
        <translation>The devices of this module could not be loaded.</translation>
    </message>
    <message>
        <source>SELECT_ALL</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>WAITING</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>IN_PROGRESS</source>
        <translation>In progress</translation>
    </message>
    <message>
        <source>FINISHED</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>SUCCESS</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>FAILED</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>NOT_APPLICABLE</source>
        <translation>Not applicable</translation>
    </message>
    <message>
        <source>INVALID</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <source>ABORTED</source>
        <translation>Aborted</translation>
    </message>
    <message>
        <source>RUNNING</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>STOP_TESTS</source>
        <translation>Stop Tests</translation>
    </message>
    <message>
        <source>STOP_TESTS_TOOLTIP</source>
        <translation>Stop the running tests</translation>
    </message>
    <message>
        <source>VIEW_LOG</source>
        <translation>View Log</translation>
    </message>
    <message>
        <source>VIEW_LOG_TOOLTIP</source>
        <translation>Show the log of this run</translation>
    </message>
    <message>
        <source>TESTS_RESULT</source>
        <translation>Test results</translation>
    </message>
    <message>
        <source>LOG_SAVED_OK</source>
        <translation>The log was saved.</translation>
    </message>
    <message>
        <source>LOG_SAVE_FAILED</source>
        <translation>The log could not be saved. Check that the folder exists and that you can write to it.</translation>
    </message>
    <message>
        <source>LOG_SAVE_FOLDER_CHANGED</source>
        <translation>The log was not saved: something in the folder of the earlier export changed while it was written, and that folder was left as it is. Save the log again.</translation>
    </message>
    <message>
        <source>LOG_SAVED_HEADER</source>
        <translation>Log Saved</translation>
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
        <source>SAVING_PDF</source>
        <translation>Saving PDF</translation>
    </message>
    <message>
        <source>PDF_LAYING_OUT</source>
        <translation>Laying out the pages…</translation>
    </message>
    <message>
        <source>PDF_PAGES_WRITTEN</source>
        <translation>%1 of %2 pages written</translation>
    </message>
    <message>
        <source>SAVING_HTML</source>
        <translation>Saving HTML</translation>
    </message>
    <message>
        <source>EXPORT_BUILDING_PAGE</source>
        <translation>Building the page…</translation>
    </message>
    <message>
        <source>EXPORT_BUILDING_PAGE_SHARE</source>
        <translation>Building the page… %1%</translation>
    </message>
    <message>
        <source>EXPORT_WRITING_PAGE_SHARE</source>
        <translation>Writing the page… %1%</translation>
    </message>
    <message>
        <source>EXPORT_ENTRIES_WRITTEN</source>
        <translation>%1 of %2 entries written</translation>
    </message>
    <message>
        <source>EXPORT_ENTRY_BUILDING</source>
        <translation>Entry %1 of %2: building the page… %3%</translation>
    </message>
    <message>
        <source>PROGRESS_UP_TIME</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>SAVE_FILE</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>NO_LOGS_FOUND_ON_INTERVAL</source>
        <translation>No log entries were found.</translation>
    </message>
    <message>
        <source>LOG_FILE_NOT_FOUND</source>
        <translation>The log file was not found.</translation>
    </message>
    <message>
        <source>LOG_FILE_CHANGED</source>
        <translation>The log file changed while it was read. Search again.</translation>
    </message>
    <message>
        <source>LOG_FILE_CHANGED_VIEW_AGAIN</source>
        <translation>The log file changed while it was read. Go Back, then View Log to read it again.</translation>
    </message>
    <message>
        <source>EXPORT_ENTRY</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>EXPORT_ENTRY_TOOLTIP</source>
        <translation>Save this log entry as an HTML or PDF file</translation>
    </message>
    <message>
        <source>EXPORT_ALL_ENTRIES</source>
        <translation>Export All</translation>
    </message>
    <message>
        <source>EXPORT_ALL_ENTRIES_TOOLTIP</source>
        <translation>Save all log entries found as HTML pages</translation>
    </message>
    <message>
        <source>BACK_TO_RESULTS</source>
        <translation>Back to Results</translation>
    </message>
    <message>
        <source>BACK_TO_RESULTS_TOOLTIP</source>
        <translation>Return to the list of log entries</translation>
    </message>
    <message>
        <source>BOOTABLE_POUP_UP_TEXT</source>
        <translation>The tool writes its results to this file. Enter a file name or keep the one suggested.</translation>
    </message>
    <message>
        <source>BOOTABLE_POP_UP_TITLE</source>
        <translation>Log File</translation>
    </message>
    <message>
        <source>LOG_FILE_NAME</source>
        <translation>Log file name</translation>
    </message>
    <message>
        <source>SYSTEM_INFORMATION_HEADER</source>
        <translation>System Information</translation>
    </message>
    <message>
        <source>SYSTEM_INFORMATION_DESCRIPTION</source>
        <translation>Details of this computer and of the devices that the diagnostic modules found.</translation>
    </message>
    <message>
        <source>SYSTEM_BUTTON</source>
        <translation>System</translation>
    </message>
    <message>
        <source>EXPORT_BUTTON</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>EXPORT_BUTTON_TOOLTIP</source>
        <translation>Save the system information as an HTML page</translation>
    </message>
    <message>
        <source>GENERAL_BUTTON</source>
        <translation>General</translation>
    </message>
    <message>
        <source>EXPORT_NOTICE_CAPTION</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>EXPORT_SUCCESS_INFO</source>
        <translation>The system information was exported.</translation>
    </message>
    <message>
        <source>EXPORT_FAILED_INFO</source>
        <translation>The system information could not be exported. Check that the folder exists and that you can write to it.</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>SYSTEM_SERIAL_NUMBER</source>
        <translation>Serial number</translation>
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
        <source>BIOS_VERSION</source>
        <translation>BIOS version</translation>
    </message>
    <message>
        <source>PROCESSOR_LABEL</source>
        <translation>Processor</translation>
    </message>
    <message>
        <source>PROCESSOR_MANUFACTURER</source>
        <translation>Processor manufacturer</translation>
    </message>
    <message>
        <source>DEVICE_STEP</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>DEVICES_SELECTED</source>
        <translation>Devices selected</translation>
    </message>
    <message>
        <source>TESTS_STEP</source>
        <translation>Tests</translation>
    </message>
    <message>
        <source>TESTS_SELECTED</source>
        <translation>Tests selected</translation>
    </message>
    <message>
        <source>TESTS_QUICK</source>
        <translation>Quick tests</translation>
    </message>
    <message>
        <source>TESTS_QUICK_DESCRIPTION</source>
        <translation>Short tests that check the main functions of each component.</translation>
    </message>
    <message>
        <source>TESTS_EXTENDED</source>
        <translation>Extended tests</translation>
    </message>
    <message>
        <source>TESTS_EXTENDED_DESCRIPTION</source>
        <translation>Thorough tests that take longer and check each component in depth.</translation>
    </message>
    <message>
        <source>TESTS_UNATTENDED</source>
        <translation>Unattended tests</translation>
    </message>
    <message>
        <source>TESTS_UNATTENDED_DESCRIPTION</source>
        <translation>Tests that never ask you anything, so you can leave the computer while they run.</translation>
    </message>
    <message>
        <source>OPERATION_SELECTION</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>MAIN_MODULE_OPERATION</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>DESCRIPTION_MAIN_MODULE_OPERATION</source>
        <translation>Test the devices of this module.</translation>
    </message>
    <message>
        <source>EXECUTION_STEP</source>
        <translation>Test run</translation>
    </message>
    <message>
        <source>DIAGNOSTIC_EXECUTION</source>
        <translation>Diagnostics Running</translation>
    </message>
    <message>
        <source>DO_NOT_USE_YOUR_COMPUTER_DURING_THE_DIAGNOSTIC_EXECUTION</source>
        <translation>Do not use the computer while the diagnostics run.</translation>
    </message>
    <message>
        <source>DIAGNOSTIC_SELECTION_STEP</source>
        <translation>Test selection</translation>
    </message>
    <message>
        <source>RECOMMENDED_TESTS</source>
        <translation>Recommended tests</translation>
    </message>
    <message>
        <source>CUSTOM_TESTS</source>
        <translation>Custom tests</translation>
    </message>
    <message>
        <source>RUN_ALL_TESTS</source>
        <translation>Run All Tests</translation>
    </message>
    <message>
        <source>NO_AVAILABLE_TESTS_FOR_RUN_ALL</source>
        <translation>No available module has tests of the selected kinds.</translation>
    </message>
    <message>
        <source>THEREIS_ERROR_IN_CONFIGURATION_FILE._PLEASE_CORRECT_CONFIGURATION_FILE_SYNTAX_AND_TRY_AGAIN._ERROR_ON_LINE</source>
        <translation>The configuration file config.ini contains an error. Correct its syntax and try again. Error on line </translation>
    </message>
    <message>
        <source>REPEATED_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE</source>
        <translation>a section heading has more than one "[" </translation>
    </message>
    <message>
        <source>REPEATED_SECTION_END_CHARACTER_ERROR_MESSAGE</source>
        <translation>a section heading has more than one "]" </translation>
    </message>
    <message>
        <source>REPEATED_EQUAL_CHARACTER_ERROR_MESSAGE</source>
        <translation>the line has more than one "=" </translation>
    </message>
    <message>
        <source>TWO_TOKENS_ON_SAME_LINE_ERROR_MESSAGE</source>
        <translation>the line holds more than one entry </translation>
    </message>
    <message>
        <source>MISSING_SECTION_END_CHARACTER_ERROR_MESSAGE</source>
        <translation>a section heading has no closing "]" </translation>
    </message>
    <message>
        <source>MISSING_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE</source>
        <translation>a section heading has no opening "[" </translation>
    </message>
    <message>
        <source>EXCHANGED_SECTION_TOKENS_ERROR_MESSAGE</source>
        <translation>a section heading has "]" before "[" </translation>
    </message>
    <message>
        <source>BOTH_SECTION_CHARACTER_MISSING_OR_EQUAL_MISSING_ERROR_MESSAGE</source>
        <translation>the line is neither a [section] heading nor a key = value entry </translation>
    </message>
    <message>
        <source>EMPTY_SECTION_NAME_ERROR_MESSAGE</source>
        <translation>a section heading has no name </translation>
    </message>
    <message>
        <source>EMPTY_KEY_NAME_ERROR_MESSAGE</source>
        <translation>an entry has no key before "=" </translation>
    </message>
    <message>
        <source>EMPTY_VALUE_NAME_ERROR_MESSAGE</source>
        <translation>an entry has no value after "=" </translation>
    </message>
    <message>
        <source>SEMANTIC_ERROR_VALUE_NOT_NUMBER_ERROR_MESSAGE</source>
        <translation>the value must be a number </translation>
    </message>
    <message>
        <source>SEMANTIC_ERROR_VALUE_IS_OUT_OF_RANGE_ERROR_MESSAGE</source>
        <translation>the value is outside the allowed range </translation>
    </message>
    <message>
        <source>CODE</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>REPEATED_SECTION_NAME_ERROR_MESSAGE</source>
        <translation>The configuration file config.ini contains the section [%1] more than once.</translation>
    </message>
    <message>
        <source>REPEATED_KEY_NAME_ERROR_MESSAGE</source>
        <translation>Section [%1] of the configuration file config.ini contains the key %2 more than once.</translation>
    </message>
    <message>
        <source>INVALID_LOG_FILE_NAME_INFORMED_MESSAGE</source>
        <translation>The log file name in the configuration file config.ini is not valid, or its folder cannot be written to.</translation>
    </message>
    <message>
        <source>INVALID_PARAMETER_ARGUMENT</source>
        <translation>a module parameter has a value that the module does not accept </translation>
    </message>
    <message>
        <source>INFINITE</source>
        <translation>∞</translation>
    </message>
    <message>
        <source>SELECT_FOLDER</source>
        <translation>Select Folder</translation>
    </message>
    <message>
        <source>SELECT_FILE</source>
        <translation>Select Template</translation>
    </message>
    <message>
        <source>OVERWRITE_DIALOG_TITLE</source>
        <translation>Replace File</translation>
    </message>
    <message>
        <source>OVERWRITE_DIALOG_MESSAGE_1</source>
        <translation>The file %1 already exists.</translation>
    </message>
    <message>
        <source>OVERWRITE_DIALOG_MESSAGE_2</source>
        <translation>Do you want to replace it?</translation>
    </message>
    <message>
        <source>CREATE_TEMPLATE</source>
        <translation>Create Template</translation>
    </message>
    <message>
        <source>EXECUTE_TEMPLATE</source>
        <translation>Run Template</translation>
    </message>
    <message>
        <source>GENERATE_TEMPLATE</source>
        <translation>Save Template</translation>
    </message>
    <message>
        <source>BACK_TO_CUSTOM</source>
        <translation>Back to Templates</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_MODULE_NOT_LOADED</source>
        <translation>These modules of the template are not available, so their tests are skipped: %1</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_EXECUTE_TITLE</source>
        <translation>Run Custom Template</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_TITLE</source>
        <translation>Custom Templates</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_NEW_TITLE</source>
        <translation>New Custom Template</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_LOAD_MODULE_ERROR</source>
        <translation>No diagnostic module is available, so there are no tests to choose from.</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_SUCCESS_MESSAGE</source>
        <translation>The template was saved. You can run it from the Custom Templates screen.</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_SUCCESS</source>
        <translation>Template Saved</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_FILE_TYPE</source>
        <translation>Custom templates</translation>
    </message>
    <message>
        <source>CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_FORMAT</source>
        <translation>This file is not a valid custom template.</translation>
    </message>
    <message>
        <source>CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_NAME</source>
        <translation>The template name is not valid. Use 1 to 20 letters and digits.</translation>
    </message>
    <message>
        <source>CONFIGURATION_TEMPLATE_ERROR_LOADING_CUSTOM_TEMPLATE</source>
        <translation>The template file could not be read.</translation>
    </message>
    <message>
        <source>CONFIGURATION_TEMPLATE_ERROR_NO_VALID_TESTS_TO_BE_EXECUTED</source>
        <translation>None of the tests of this template can run on this computer.</translation>
    </message>
    <message>
        <source>CONFIGURATION_TEMPLATE_ERROR_GENERATE_CUSTOM_TEMPLATE</source>
        <translation>The template could not be saved. Check that the folder exists and that you can write to it.</translation>
    </message>
    <message>
        <source>CRITICAL</source>
        <translation>Critical</translation>
    </message>
    <message>
        <source>MESSAGE</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>START</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>LOG_ENTRY_SUCCESS_MESSAGE</source>
        <translation>All tests passed.</translation>
    </message>
    <message>
        <source>LOG_ENTRY_FAILED_MESSAGE</source>
        <translation>At least one test failed.</translation>
    </message>
    <message>
        <source>LOG_ENTRY_ABORTED_MESSAGE</source>
        <translation>The tests were stopped before they finished.</translation>
    </message>
    <message>
        <source>LOG_ENTRY_WARNING_MESSAGE</source>
        <translation>The tests finished with warnings.</translation>
    </message>
    <message>
        <source>LOG_ENTRY_NOT_APPLICABLE_MESSAGE</source>
        <translation>The tests do not apply to these devices.</translation>
    </message>
    <message>
        <source>LOG_ENTRY_INVALID_MESSAGE</source>
        <translation>At least one test gave no valid result.</translation>
    </message>
    <message>
        <source>LOG_BROKEN_STATUS</source>
        <translation>Incomplete Log</translation>
    </message>
    <message>
        <source>LOG_BROKEN_DESCRIPTION</source>
        <translation>This part of the log is damaged or was never finished, so some results may be missing.</translation>
    </message>
    <message>
        <source>ENTRY</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>UNRECOGNIZED</source>
        <translation>Unrecognized</translation>
    </message>
    <message>
        <source>RESOURCES</source>
        <translation>Resources</translation>
    </message>
    <message>
        <source>RESOURCE_TYPE</source>
        <translation>Resource type</translation>
    </message>
    <message>
        <source>UDI</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>DISPLAY_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>DISPLAYNAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>INDEX</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>BIOS_SERIAL</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>MINIMIZE_TOOLTIP</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>MAXIMIZE_TOOLTIP</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>RESTORE_TOOLTIP</source>
        <translation>Restore down</translation>
    </message>
    <message>
        <source>CLOSE_TOOLTIP</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_TOOLTIP</source>
        <translation>Custom templates</translation>
    </message>
    <message>
        <source>LOG_HISTORY_TOOLTIP</source>
        <translation>Log history</translation>
    </message>
    <message>
        <source>SYSTEM_INFORMATION_TOOLTIP</source>
        <translation>System information</translation>
    </message>
    <message>
        <source>HELP_TOOLTIP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>HOME_TOOLTIP</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>BOOTABLE_POUP_UP_TITLE</source>
        <translation>Log File</translation>
    </message>
    <message>
        <source>NO_MODULES_INSTALLED</source>
        <translation>No diagnostic modules are installed. Reinstall the application to add them.</translation>
    </message>
    <message>
        <source>LOADING</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>SELECT_ALL_TOOLTIP</source>
        <translation>Select or clear all devices</translation>
    </message>
    <message>
        <source>REFRESH_DEVICES_TOOLTIP</source>
        <translation>Scan for devices again</translation>
    </message>
    <message>
        <source>DEVICE_INFORMATION_TOOLTIP</source>
        <translation>Show the details of this device</translation>
    </message>
    <message>
        <source>RECOMMENDED_BRIEF_DESCRIPTION</source>
        <translation>Run the recommended tests on every device of this module.</translation>
    </message>
    <message>
        <source>ADVANCED_USERS_HINT</source>
        <translation>(for advanced users)</translation>
    </message>
    <message>
        <source>CUSTOM_BRIEF_DESCRIPTION</source>
        <translation>Choose the devices and tests yourself, and how many times to run them.</translation>
    </message>
    <message>
        <source>NUMBER_OF_TIMES_TO_RUN</source>
        <translation>Number of runs</translation>
    </message>
    <message>
        <source>OVERALL_STATUS</source>
        <translation>Overall status</translation>
    </message>
    <message>
        <source>RUNNING_TESTS</source>
        <translation>Running tests</translation>
    </message>
    <message>
        <source>EXECUTION_LOG</source>
        <translation>Test log</translation>
    </message>
    <message>
        <source>PREVIOUS_LOGS_SCREEN_TITLE</source>
        <translation>Log History</translation>
    </message>
    <message>
        <source>LOGS_DATE_SELECTION_TITLE</source>
        <translation>Choose the days whose log entries you want to see.</translation>
    </message>
    <message>
        <source>PREVIOUS_LOG_ENTRY_TOOLTIP</source>
        <translation>Previous entry</translation>
    </message>
    <message>
        <source>NEXT_LOG_ENTRY_TOOLTIP</source>
        <translation>Next entry</translation>
    </message>
    <message>
        <source>FROM_LABEL</source>
        <translation>From</translation>
    </message>
    <message>
        <source>TO_LABEL</source>
        <translation>To</translation>
    </message>
    <message>
        <source>INITIAL_DATE_TOOLTIP</source>
        <translation>First day to search</translation>
    </message>
    <message>
        <source>FINAL_DATE_TOOLTIP</source>
        <translation>Last day to search</translation>
    </message>
    <message>
        <source>SEARCH_BUTTON</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>SEARCH_BUTTON_TOOLTIP</source>
        <translation>Find the log entries of these days</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_DESCRIPTION</source>
        <translation>Save a selection of tests as a template, or run a template saved before.</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_SELECT_FILE</source>
        <translation>Choose the template file to run.</translation>
    </message>
    <message>
        <source>SEARCH</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_AVAILABLE_TESTS_ON_FILE</source>
        <translation>Tests of the template that will run:</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_UNAVAILABLE_TESTS_ON_FILE</source>
        <translation>Tests of the template that are not available on this computer:</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_SELECT_FILE_NAME</source>
        <translation>Template name (1 to 20 letters and digits)</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_SELECT_DIRECTORY_PATH</source>
        <translation>Folder to save the template in</translation>
    </message>
    <message>
        <source>ERROR_LABEL</source>
        <translation>Something went wrong.</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_TESTS_YOU_WANT</source>
        <translation>Choose the tests to include in the template:</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_GENERATING</source>
        <translation>Saving the template…</translation>
    </message>
</context>
<context>
    <name>AllTestsScreen</name>
    <message>
        <source>SELECT_ALL</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>SELECT_ALL_TOOLTIP</source>
        <translation>Select or clear all kinds of tests</translation>
    </message>
    <message>
        <source>NUMBER_OF_TIMES_TO_RUN</source>
        <translation>Number of runs</translation>
    </message>
</context>
<context>
    <name>BreadcrumbStepWidget</name>
    <message>
        <source>STEP_NAME</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>SELECTED_OPTION</source>
        <translation>Selected option</translation>
    </message>
</context>
<context>
    <name>CustomTemplateExecuteSelectFileScreen</name>
    <message>
        <source>CUSTOM_TEMPLATE_SELECT_FILE</source>
        <translation>Choose the template file to run.</translation>
    </message>
    <message>
        <source>SEARCH</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>LOADING</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_AVAILABLE_TESTS_ON_FILE</source>
        <translation>Tests of the template that will run:</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_UNAVAILABLE_TESTS_ON_FILE</source>
        <translation>Tests of the template that are not available on this computer:</translation>
    </message>
</context>
<context>
    <name>CustomTemplateNewProgressScreen</name>
    <message>
        <source>CUSTOM_TEMPLATE_GENERATING</source>
        <translation>Saving the template…</translation>
    </message>
</context>
<context>
    <name>CustomTemplateNewScreen</name>
    <message>
        <source>CUSTOM_TEMPLATE_SELECT_FILE_NAME</source>
        <translation>Template name (1 to 20 letters and digits)</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_SELECT_DIRECTORY_PATH</source>
        <translation>Folder to save the template in</translation>
    </message>
    <message>
        <source>SEARCH</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>ERROR_LABEL</source>
        <translation>Something went wrong.</translation>
    </message>
    <message>
        <source>LOADING</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_TESTS_YOU_WANT</source>
        <translation>Choose the tests to include in the template:</translation>
    </message>
</context>
<context>
    <name>CustomTemplateScreen</name>
    <message>
        <source>CUSTOM_TEMPLATE_DESCRIPTION</source>
        <translation>Save a selection of tests as a template, or run a template saved before.</translation>
    </message>
</context>
<context>
    <name>DeviceSelectionEntry</name>
    <message>
        <source>DEVICE_INFORMATION_TOOLTIP</source>
        <translation>Show the details of this device</translation>
    </message>
</context>
<context>
    <name>DevicesLoadingScreen</name>
    <message>
        <source>LOADING</source>
        <translation>Loading…</translation>
    </message>
</context>
<context>
    <name>DevicesScreen</name>
    <message>
        <source>SELECT_ALL</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>SELECT_ALL_TOOLTIP</source>
        <translation>Select or clear all devices</translation>
    </message>
    <message>
        <source>REFRESH_DEVICES_TOOLTIP</source>
        <translation>Scan for devices again</translation>
    </message>
</context>
<context>
    <name>DiagnosticSelectionScreen</name>
    <message>
        <source>RECOMMENDED_TESTS</source>
        <translation>Recommended tests</translation>
    </message>
    <message>
        <source>RECOMMENDED_BRIEF_DESCRIPTION</source>
        <translation>Run the recommended tests on every device of this module.</translation>
    </message>
    <message>
        <source>CUSTOM_TESTS</source>
        <translation>Custom tests</translation>
    </message>
    <message>
        <source>ADVANCED_USERS_HINT</source>
        <translation>(for advanced users)</translation>
    </message>
    <message>
        <source>CUSTOM_BRIEF_DESCRIPTION</source>
        <translation>Choose the devices and tests yourself, and how many times to run them.</translation>
    </message>
</context>
<context>
    <name>DiagnosticWidget</name>
    <message>
        <source>RESULT_CODE</source>
        <translation>Result code</translation>
    </message>
</context>
<context>
    <name>ExecutionLogScreen</name>
    <message>
        <source>EXECUTION_LOG</source>
        <translation>Test log</translation>
    </message>
</context>
<context>
    <name>ExecutionLogScreenAllTests</name>
    <message>
        <source>EXECUTION_LOG</source>
        <translation>Test log</translation>
    </message>
</context>
<context>
    <name>ExecutionScreen</name>
    <message>
        <source>RUNNING_TESTS</source>
        <translation>Running tests</translation>
    </message>
</context>
<context>
    <name>KavriBootableDialog</name>
    <message>
        <source>BOOTABLE_POUP_UP_TITLE</source>
        <translation>Log File</translation>
    </message>
    <message>
        <source>BOOTABLE_POUP_UP_TEXT</source>
        <translation>The tool writes its results to this file. Enter a file name or keep the one suggested.</translation>
    </message>
    <message>
        <source>LOG_FILE_NAME</source>
        <translation>Log file name</translation>
    </message>
</context>
<context>
    <name>KavriController</name>
    <message>
        <source>HOME_TOOLTIP</source>
        <translation>Home</translation>
    </message>
</context>
<context>
    <name>KavriWindow</name>
    <message>
        <source>BIOS_SERIAL</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>MINIMIZE_TOOLTIP</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>MAXIMIZE_TOOLTIP</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>RESTORE_TOOLTIP</source>
        <translation>Restore down</translation>
    </message>
    <message>
        <source>CLOSE_TOOLTIP</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>CUSTOM_TEMPLATE_TOOLTIP</source>
        <translation>Custom templates</translation>
    </message>
    <message>
        <source>LOG_HISTORY_TOOLTIP</source>
        <translation>Log history</translation>
    </message>
    <message>
        <source>SYSTEM_INFORMATION_TOOLTIP</source>
        <translation>System information</translation>
    </message>
    <message>
        <source>HELP_TOOLTIP</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>LogsScreen</name>
    <message>
        <source>PREVIOUS_LOGS_SCREEN_TITLE</source>
        <translation>Log History</translation>
    </message>
    <message>
        <source>LOGS_DATE_SELECTION_TITLE</source>
        <translation>Choose the days whose log entries you want to see.</translation>
    </message>
    <message>
        <source>PREVIOUS_LOG_ENTRY_TOOLTIP</source>
        <translation>Previous entry</translation>
    </message>
    <message>
        <source>NEXT_LOG_ENTRY_TOOLTIP</source>
        <translation>Next entry</translation>
    </message>
    <message>
        <source>FROM_LABEL</source>
        <translation>From</translation>
    </message>
    <message>
        <source>TO_LABEL</source>
        <translation>To</translation>
    </message>
    <message>
        <source>INITIAL_DATE_TOOLTIP</source>
        <translation>First day to search</translation>
    </message>
    <message>
        <source>FINAL_DATE_TOOLTIP</source>
        <translation>Last day to search</translation>
    </message>
    <message>
        <source>SEARCH_BUTTON</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>SEARCH_BUTTON_TOOLTIP</source>
        <translation>Find the log entries of these days</translation>
    </message>
    <message>
        <source>LOADING</source>
        <translation>Loading…</translation>
    </message>
</context>
<context>
    <name>ModuleOperationScreen</name>
    <message>
        <source>MAIN_MODULE_OPERATION</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>DESCRIPTION_MAIN_MODULE_OPERATION</source>
        <translation>Test the devices of this module.</translation>
    </message>
</context>
<context>
    <name>ModulesScreen</name>
    <message>
        <source>NO_MODULES_INSTALLED</source>
        <translation>No diagnostic modules are installed. Reinstall the application to add them.</translation>
    </message>
</context>
<context>
    <name>ProgressWidget</name>
    <message>
        <source>OVERALL_STATUS</source>
        <translation>Overall status</translation>
    </message>
</context>
<context>
    <name>SystemInformationsScreen</name>
    <message>
        <source>SYSTEM_INFORMATION_HEADER</source>
        <translation>System Information</translation>
    </message>
    <message>
        <source>SYSTEM_INFORMATION_DESCRIPTION</source>
        <translation>Details of this computer and of the devices that the diagnostic modules found.</translation>
    </message>
    <message>
        <source>EXPORT_BUTTON</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>EXPORT_BUTTON_TOOLTIP</source>
        <translation>Save the system information as an HTML page</translation>
    </message>
</context>
<context>
    <name>TestsScreen</name>
    <message>
        <source>SELECT_ALL</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>SELECT_ALL_TOOLTIP</source>
        <translation>Select or clear all tests</translation>
    </message>
    <message>
        <source>NUMBER_OF_TIMES_TO_RUN</source>
        <translation>Number of runs</translation>
    </message>
</context>
</TS>
