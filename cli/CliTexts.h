/*
 * Gathers the program's wording in one namespace of compile-time strings, shared by the option
 * checks, listings, run output and protocol lines. A key goes through the conversion before it is
 * shown, while ready text goes to the stream directly; mixing the two up would show raw "_" and
 * "|" marks or alter finished text. Many entries are fragments that callers join, so leading and
 * trailing blanks and line ends are part of their content. Being inline constants, they can be
 * included in several source files and still be one object each.
 */
#pragma once

// The fixed texts of the console program. Message keys are upper-case words joined by "_",
// with "|" in front of a letter that stays a capital; the output back-ends turn them into
// display text (MorduStdio::KeyToText). Some keys carry odd spellings: plug-ins, scripts and
// parent programs match the texts as they are, so they are kept. The groups marked "as they
// are" hold texts that are written without that conversion.
namespace CliTexts {

// Title and start-up.
inline constexpr const char TITLE[] = "HARVEL_CARE_DESK_-_C|L|I";
// The marker covers just the one letter behind it, so an abbreviation such as ESC needs one in
// front of each letter.
inline constexpr const char PRESS_ESC_TO_ABORT[] = "PRESS_|E|S|C_TO_ABORT_THE_DIAGNOSTICS";
inline constexpr const char FATAL_PARSING_ERROR[] = "FATAL_PARSING_ERROR";
inline constexpr const char OUTPUT_REDIRECTION_ERROR[] = "OUTPUT_REDIRECTION_ERROR";
inline constexpr const char ERROR_OPENING_FILE[] = "ERROR_OPENING_FILE";
// The marker stands inside the bracket, directly before the W, because it acts on a letter and not
// on the bracket.
inline constexpr const char WARNING_LABEL[] = "[|WARNING]";

// The marker appended to the command line of a background copy; without its leading "--" it
// is the name of the long option that reads it.
inline constexpr const char CHILD_MARKER[] = "--lbg-instance";
// Points into CHILD_MARKER behind its two dashes, giving "lbg-instance". Both names share the same
// characters, so a new marker text changes the option with it, but the text must keep exactly two
// characters in front of the name.
inline constexpr const char* CHILD_MARKER_OPTION = CHILD_MARKER + 2;

// Start-up and end lines of the console, as they are.
inline constexpr const char NOT_ENOUGH_PRIVILEGES[] = "Not Enough Privileges";
inline constexpr const char ALREADY_RUNNING[] = "A Harvel Diagnostics Tool is already running";
inline constexpr const char CANNOT_LOAD_SERVICE[] = "Cannot load Mordu Service";
inline constexpr const char CANNOT_LOAD_MODULES[] = "Cannot load module(s)";
// The leading line end puts the status on a fresh line even if the output before it stopped
// mid-line; the value goes right behind the closing blank.
inline constexpr const char EXECUTION_STATUS[] = "\nCLI Execution status: ";
// On standard error: the path and the reason follow.
inline constexpr const char OUTPUT_FILE_NOT_WRITTEN[] = "Cannot write the output file ";
// A printf format: the spawn's error number follows.
inline constexpr const char SPAWN_FAILED[] = "CreateProcess failed (%d).\n";

// Option errors and warnings.
inline constexpr const char LOADING_MODULES_FAILURE[] = "LOADING_MODULES_FAILURE";
inline constexpr const char FAILURE_BUILDING_GETOPT_STRUCTURE[] =
    "FAILURE_BUILDING_GETOPT_STRUCTURE_OF_PARSING";
inline constexpr const char MORE_THAN_ONE_KIND_OF_INFORMATION[] =
    "USER_ASKED_FOR_MORE_THAN_ONE_KIND_OF_INFORMATION_AT_THE_SAME_TIME";
// The comma sits before the "_", so the shown sentence has its blank after the comma.
inline constexpr const char DUPLICATED_OPTION_ENTRY[] =
    "DUPLICATED_OPTION_ENTRY,_ONLY_ONE_ENTRY_CONSIDERED";
// "(S)" lets one key serve for a single module as well as for several.
inline constexpr const char DUPLICATED_MODULES_ENTRY[] =
    "DUPLICATED_MODULE(S)_ENTRY,_ONLY_ONE_ENTRY_CONSIDERED_OF_EACH";
inline constexpr const char NO_MODULE_CHOSEN[] = "NO_MODULE_CHOSEN";
inline constexpr const char GROUP_OPTION_WITH_NO_GROUP_ARGUMENT[] =
    "GROUP_OPTION_WITH_NO_GROUP_ARGUMENT";
inline constexpr const char UNRECOGNIZED_OPTION_FOUND[] = "UNRECOGNIZED_OPTION_FOUND";
inline constexpr const char INVALID_DIAGNOSTIC_OPTION[] = "INVALID_DIAGNOSTIC_OPTION";
inline constexpr const char DIAGNOSTIC_SET_FOR_NO_MODULE[] = "DIAGNOSTIC_SET_FOR_NO_MODULE";
inline constexpr const char INFORMATION_AND_PERFORM[] =
    "CAN_NOT_SHOW_INFORMATION_AND_PERFORM_DIAGNOSTIC_AT_THE_SAME_TIME";
inline constexpr const char UNNECESSARY_DEVICES_CHOSEN[] = "UNNECESSARY_DEVICES_CHOSEN";
inline constexpr const char MODULE_CHOSEN_WITHOUT_NEED[] =
    "MODULE_CHOSEN_WITH_AN_OPTION_THAT_DOES_NOT_NEED_MODULES";
inline constexpr const char NO_MODULE_CHOSEN_FOR_MANDATORY_NEED[] =
    "NO_MODULE_CHOSEN_FOR_OPTION_THAT_HAS_A_MANDATORY_MODULE_NEED";
inline constexpr const char USE_LOWERCASE_ON_MODULE_NAMES[] =
    "IT_IS_RECOMMENDED_TO_USE_LOWERCASE_ON_MODULES_NAMES";
inline constexpr const char DUPLICATED_GROUP_SET[] =
    "DUPLICATED_GROUP_SET,_ONLY FIRST ENTRY CONSIDERED";
inline constexpr const char TOOL_WITH_OTHER_OPTIONS[] =
    "THE_-T_OPTION_CANNOT_BE_USED_ALONG_WITH_OTHER_CLI_OPTIONS";
// The option letters carry the marker because the help writes these options as -T and -M; shown in
// lower case they would read as different options. The escaped quotes are part of the text.
inline constexpr const char TOOL_BEFORE_MODULE[] =
    "THE_-|T_OPTION_MUST_BE_USED_AFTER_THE_-|M\"module_name\"_OPTION";
inline constexpr const char TOOL_FOR_ONLY_ONE_MODULE[] =
    "THE_TOOL_OPTION_MUST_BE_SPECIFIED_FOR_ONLY_ONE_MODULE";
inline constexpr const char NO_TOOL_CHOSEN[] = "NO_TOOL_CHOSEN";
inline constexpr const char FILE_HAS_NOT_BEEN_SPECIFIED[] = "FILE_HAS_NOT_BEEN_SPECIFIED";
inline constexpr const char TOOL_IN_BACKGROUND[] =
    "IT_IS_NOT_POSSIBLE_TO_A_TOOL_IN_BACKGROUND_MODE";
inline constexpr const char TOOL_WITH_OUTPUT_FILE[] =
    "IT_IS_NOT_POSSIBLE_TO_REDIRECT_THE_OUTPUT_WHILE_RUNNING_A_TOOL";
inline constexpr const char PARENTHESES_MISMATCH[] = "PARENTHESES_MISMATCH";
inline constexpr const char TEST_WITH_INVALID_PARAMETERS_FORMAT[] =
    "TEST_WITH_INVALID_PARAMETERS_FORMAT";
inline constexpr const char NO_MODULE_LOADED[] = "NO_MODULE_LOADED";
// With its own marker the F stays a capital whether or not the caller asks for a capital at the
// start.
inline constexpr const char FOLLOWING_MODULES_NOT_AVAILABLE[] =
    "|FOLLOWING_MODULE(S)_ARE_NOT_AVAILABLE";

// Pieces of the tool errors, which name the module and the tool between them.
inline constexpr const char HENCE_THE[] = " - hence the ";
inline constexpr const char TOOL_CAN_NOT_BE_EXECUTED[] = " tool can not be executed";
// Joined as this text, module name, MODULE_COLON, tool name. For the module "storage" it reads
// "The following tool is not available to the storage module: " and then the tool.
inline constexpr const char TOOL_NOT_AVAILABLE_TO[] = "The following tool is not available to the ";
inline constexpr const char MODULE_COLON[] = " module: ";
// Holds line ends as well as a capital marker, so it needs the conversion; written directly, the
// "|" would show.
inline constexpr const char AVAILABLE_TOOLS_TO[] = "\n\n> |Available tools to ";

// Words of the run-all option, compared as they are.
inline constexpr const char RUN_ALL_Q[] = "q";
// Each choice has a one-letter and a long word. HELP_RUN_ALL_LINES spells out the same words, so a
// change to one of them has to be made there as well.
inline constexpr const char RUN_ALL_QUICK[] = "quick";
inline constexpr const char RUN_ALL_E[] = "e";
inline constexpr const char RUN_ALL_EXTENDED[] = "extended";
inline constexpr const char RUN_ALL_O[] = "o";
inline constexpr const char RUN_ALL_ONLY_UNATTENDED[] = "only-unattended";

// Diagnostic-argument errors and warnings.
inline constexpr const char EMPTY_DIAGNOSTIC_ARGUMENT[] = "EMPTY_DIAGNOSTIC_ARGUMENT";
inline constexpr const char CLOSING_WITHOUT_OPENING[] = "PATENTHESE_CLOSING_WITHOUT_OPENING";
inline constexpr const char NO_PARENTHESE_CLOSING[] = "NO_PARENTHESE_CLOSING";
inline constexpr const char TEST_WITHOUT_SEPARATOR[] = "TEST_WITHOUT_SEPARATOR";
inline constexpr const char EMPTY_TEST[] = "EMPTY_TEST";
inline constexpr const char EXPECTED_TEST_NOT_VALID[] = "EXPECTED_TEST_NOT_VALID";
inline constexpr const char NO_ARGUMENTS_ON_MANDATORY_TEST[] =
    "NO_ARGUMENTS_ON_TEST_WITH_MANDATORY_TEST";
inline constexpr const char TEST_PARAMETER_EMPTY[] = "TEST_PARAMETER_EMPTY";
inline constexpr const char NO_DIAGNOSTIC_TO_BE_PARSED[] = "NO_DIAGNOSTIC_TO_BE_PARSED";
inline constexpr const char DUPLICATED_GLOBAL_DEVICE[] =
    "DUPLICATED_GLOBAL_DEVICE,_ONLY_ONE_ENTRY_CONSIDERED";
inline constexpr const char GARBAGE[] = "GARBAGE";
inline constexpr const char FOUND_OUTSIDE_MODULE_SCOPE[] = "FOUND_OUTSIDE_MODULE_SCOPE";
inline constexpr const char FOLLOWING_DEVICES_NOT_AVAILABLE[] =
    "FOLLOWING_DEVICE(S)_ARE_NOT_AVAILABLE";
inline constexpr const char DUPLICATED_TESTS[] =
    "DUPLICATED_TEST(S)_FOUND_ON_DIAGNOSTIC,_ONLY_ONE_ENTRY_CONSIDERED";
inline constexpr const char REDUNDANT_DEVICE_ENTRY[] =
    "REDUNDANT_DEVICE_ENTRY(IES)_ON_DIAGNOSTIC_SCOPE_IGNORED";
inline constexpr const char TESTS_TREATED_AS_DEVICE[] =
    "TEST(S)_NOT_FOUND,_ARGUMENt(S)_TREATED_AS_DEVICE";
inline constexpr const char NOT_REQUIRED_ARGUMENTS_IGNORED[] =
    "NOT_REQUIRED_ARGUMENT(S)_IGNORED_ON_TEST(S)";

// Tool plug-ins, passed as they are.
inline constexpr const char GET_TOOL_CLI[] = "GetToolCli";
// Counterpart of GET_TOOL_CLI. Plug-ins know both strings from their own side, so a changed letter
// here needs the same change in them.
inline constexpr const char RELEASE_TOOL_CLI[] = "ReleaseToolCli";
inline constexpr const char BOOTABLE[] = "BOOTABLE";
// Property values are text here: a bool has to be turned into one of these two upper-case words
// before it is passed or compared.
inline constexpr const char PROPERTY_TRUE[] = "TRUE";
inline constexpr const char PROPERTY_FALSE[] = "FALSE";

// Execution.
inline constexpr const char DEVICES_NOT_FOUND[] = "DEVICES_NOT_FOUND";
inline constexpr const char NO_DEVICES_FOUND_FOR_THIS_MODULE[] = "NO_DEVICES_FOUND_FOR_THIS_MODULE";
// CliStdioFile puts it, converted, at the front of the line that marks the end of a device scan.
inline constexpr const char INFO_LABEL[] = "[|INFO]";
// The device id of a run without a device.
inline constexpr const char NO_DEVICE_FOUND[] = "NO_DEVICE_FOUND";
// Execution lines written as they are.
inline constexpr const char NOT_SUPPORTED_FOR_DEVICE[] = " are not supported for device: ";
// The leading blank sets it off from what was written before it on the line.
inline constexpr const char NOTHING_APPLICABLE[] =
    " No selected diagnostics are applicable for the selected devices";

// Run-all.
inline constexpr const char NO_AVAILABLE_TESTS_FOR_RUN_ALL[] =
    "NO_AVAILABLE_TESTS_FOR_THE_CURRENT_SELECTION_OF_|RUN_|ALL";
inline constexpr const char EXECUTING_ALL_MODULES[] = "EXECUTING_ALL_MODULES";

// Listings.
inline constexpr const char CLI[] = "|C|L|I";
inline constexpr const char MODULE[] = "MODULE";
inline constexpr const char MODULE_NAME[] = "MODULE_NAME";
inline constexpr const char DIAGNOSTICS[] = "DIAGNOSTICS";
inline constexpr const char TESTS[] = "TESTS";
inline constexpr const char VERSION[] = "VERSION";
inline constexpr const char DISPLAY_NAME[] = "DISPLAY_NAME";
inline constexpr const char ID[] = "ID";
inline constexpr const char RESOURCES[] = "RESOURCES";
inline constexpr const char RESOURCE_TYPE[] = "RESOURCE_TYPE";
inline constexpr const char DESCRIPTION[] = "DESCRIPTION";
inline constexpr const char HINT[] = "HINT";
inline constexpr const char NO_TOOLS_FOUND_IN_THIS_MODULE[] = "NO_TOOLS_FOUND_IN_THIS_MODULE";
inline constexpr const char NO_AVAILABLE_MODULES[] = "NO_AVAILABLE_MODULES";
// The prefix of a test's protocol row in the device listing, and its applies-to values.
inline constexpr const char TEST_ROW_PREFIX[] = "TEST_";
// A one-character string and not a number, because the protocol row is text.
inline constexpr const char APPLIES[] = "1";
inline constexpr const char DOES_NOT_APPLY[] = "0";

// Listing texts written as they are.
inline constexpr const char PROGRAM_NAME[] = "xel_cli";
inline constexpr const char AVAILABLE_MODULES_TITLE[] = "Available Modules";
inline constexpr const char LIST_ITEM[] = "  - ";
inline constexpr const char TOOLS_SUFFIX[] = " tools";
inline constexpr const char TOOL_ITEM[] = " => ";
inline constexpr const char MORE_INFO[] = "\tMore info\t";
// Has a blank in front but none behind, since the module name follows the letter directly: the
// program name, this text and "storage" give "xel_cli -Mstorage".
inline constexpr const char MODULE_OPTION[] = " -M";
// Comes after the module part, in the order TOOL_BEFORE_MODULE demands: "xel_cli -Mstorage -T" and
// then the hint without a blank.
inline constexpr const char TOOL_OPTION[] = " -T";

// How to see a module's help, below the list of modules, as it is; the program's name
// follows SEE_MODULE_HELP and MODULE_HELP_EXAMPLE.
inline constexpr const char SEE_MODULE_HELP[] = "\n> See help of a module\n  Usage: ";
// Starts with a blank because the program name ends right before it, which gives "  Usage: xel_cli
// -Mmodule_name -h".
inline constexpr const char MODULE_HELP_USAGE[] = " -Mmodule_name -h\n  Examples:\n";
// The blanks after the line end indent the command line that the program name and
// MODULE_HELP_EXAMPLE_ARGUMENTS complete.
inline constexpr const char MODULE_HELP_EXAMPLE[] = "    => See storage help\n           ";
inline constexpr const char MODULE_HELP_EXAMPLE_ARGUMENTS[] = " -Mstorage -h\n";

// The general help, as it is; the program's name follows HELP_USAGE, HELP_USAGE_AGAIN and
// HELP_EXAMPLE_COMMAND.
inline constexpr const char HELP_GENERAL_OPTIONS[] = "\n> General options\n";
inline constexpr const char HELP_USAGE[] = "  Usage: ";
// As wide as HELP_USAGE, so that a second form of the command lines up under the first.
inline constexpr const char HELP_USAGE_AGAIN[] = "         ";
inline constexpr const char HELP_OPTIONS[] = "  Options:\n";
inline constexpr const char HELP_EXAMPLE[] = "  Example:\n";
inline constexpr const char HELP_EXAMPLE_COMMAND[] = "      ";
inline constexpr const char HELP_GENERAL_USAGE[] = " [option]\n";
// Adjacent literals join into one string, so each line must bring its own "\n"; the doubled one at
// the end leaves an empty line before the next section. The columns are made with blanks and do
// not depend on tab settings.
inline constexpr const char HELP_GENERAL_OPTION_LINES[] =
    "    -A, --list-modules              Lists available modules\n"
    "    -h, --help                      Shows CLI general help\n"
    "    -v, --version                   Lists module(s) version\n"
    "    -o, --output                    Redirects CLI output to a file\n"
    "    -b, --background                Runs CLI in background mode\n\n";
inline constexpr const char HELP_MODULE_OPTIONS[] = "> Module specific options\n";
inline constexpr const char HELP_MODULE_USAGE[] = " -Mmodule_name [option]\n";
// The long form of HELP_MODULE_USAGE, with "=" between option and value where the short form has
// nothing.
inline constexpr const char HELP_MODULE_LONG_USAGE[] = " --module=module_name [option]\n";
// -h appears again although the general options list it, because together with a module it shows
// that module's help. The hint follows -T directly but needs "=" after --tool.
inline constexpr const char HELP_MODULE_OPTION_LINES[] =
    "    -h, --help                      Shows the help of the selected module\n"
    "    -L, --list-diagnostics          Lists diagnostics of the selected module(s)\n"
    "    -D, --list-devices              Lists devices of chosen module(s)\n"
    "    -R, --list-resources            Lists devices resources of chosen module(s)\n"
    "    -S, --list-tools                Lists tools of chosen module(s)\n"
    "    -T[hint], --tool=[hint]         Executes a tool of the chosen module\n\n";
inline constexpr const char HELP_PERFORM[] = "> Perform diagnostics\n";
// The quotes are printed, because the user is to type them around the test list.
inline constexpr const char HELP_PERFORM_USAGE[] =
    " [module] [diagnostic]\"[test(s)]\" [device id(s)]\n";
inline constexpr const char HELP_PERFORM_LINES[] =
    "    -M[module_name]                 Performs default diagnostic of the module\n"
    "    -M[module_name] [diagnostic]    Perform all tests of the diagnostic\n\n";
inline constexpr const char HELP_PERFORM_EXAMPLE[] =
    "   => Perform tests f and r of diagnostic Q on devices 0 and 1 of the storage module\n";
// Matches the sentence in HELP_PERFORM_EXAMPLE: Q is the diagnostic, "f,r" its two tests separated
// by a comma, and 0 and 1 the devices separated by a blank. Change both together.
inline constexpr const char HELP_PERFORM_EXAMPLE_ARGUMENTS[] = " -Mstorage -Q\"f,r\" 0 1\n\n";
inline constexpr const char HELP_RUN_ALL[] = "> Perform Run All\n";
inline constexpr const char HELP_RUN_ALL_USAGE[] = " -U\"[options]\"\n";
inline constexpr const char HELP_RUN_ALL_LONG_USAGE[] = " --run-all=[options]\n";
// The columns line up in the printed text, where an escaped quote takes one character and not the
// two it takes here. The last line is split over two literals, so the blank after "all" must stay
// or the words run together.
inline constexpr const char HELP_RUN_ALL_LINES[] =
    "    -U                              Perform default diagnostics of all modules\n"
    "    -U\"q\", -U\"quick\"                Perform quick diagnostics of all modules\n"
    "    -U\"e\", -U\"extended\"             Perform extended diagnostics of all modules\n"
    "    -U\"o\", -U\"only-unattended\"      Perform only-unattended diagnostics of all "
    "modules\n\n";
inline constexpr const char HELP_RUN_ALL_EXAMPLE[] =
    "   => Perform quick, extended and only-unattended tests in all devices of all modules\n";
// Several choices go into one argument, separated by commas; the letters are the short words of
// the run-all option.
inline constexpr const char HELP_RUN_ALL_EXAMPLE_ARGUMENTS[] = " -U\"q,e,o\"\n";
// Ends in a blank without a line end, so the module names continue on the same line.
inline constexpr const char HELP_AVAILABLE_MODULES[] = "\n\n> Available module(s): ";

// Run and result texts of the output back-ends.
inline constexpr const char STARTED_DIAGNOSTIC[] = "STARTED_DIAGNOSTIC";
inline constexpr const char FINISHED_DIAGNOSTIC[] = "FINISHED_DIAGNOSTIC";
inline constexpr const char SCANNING[] = "SCANNING";
// CliStdioFile::ScanProgress sets the module name between SCANNING and this word: "storage" gives
// "SCANNING storage DEVICES" before conversion, and FINISHED is added afterwards.
inline constexpr const char DEVICES[] = "DEVICES";
inline constexpr const char FINISHED[] = "FINISHED";
// Has no colon of its own; CliStdioFile::EndDevice appends COLON and a blank before printing it as
// a title.
inline constexpr const char RESULT_CODE[] = "RESULT_CODE";
inline constexpr const char TOTAL_ELAPSED_TIME[] = "TOTAL_ELAPSED_TIME";
// The time of a single test in CliStdioFile::EndTest, while TOTAL_ELAPSED_TIME labels the time of
// a whole device in EndDevice.
inline constexpr const char ELAPSED_TIME[] = "ELAPSED_TIME";
inline constexpr const char TEST_STATUS[] = "TEST_STATUS";
// Status words carry no punctuation; CliStdioFile::EndTest adds EXCLAMATION after the converted
// status, so a mark added here would show twice.
inline constexpr const char STATUS_PASSED[] = "PASSED";
inline constexpr const char STATUS_FAIL[] = "FAIL";
inline constexpr const char STATUS_UNRECOGNIZED[] = "URECOGNIZED";
inline constexpr const char STATUS_NOT_APPLICABLE[] = "NOT_APPLICABLE";
inline constexpr const char STATUS_CANCELED[] = "CANCELED";
inline constexpr const char STATUS_WARNING[] = "WARNING";
inline constexpr const char STATUS_INVALID[] = "INVALID";
inline constexpr const char STATUS_NONE[] = "NONE";

// Output back-end texts written as they are.
inline constexpr const char CUT_LABEL_END[] = "...";
inline constexpr const char ANSWER_ECHO[] = " - ";
inline constexpr const char TEST_MARK[] = "=";
inline constexpr const char ASSERT_FAILED[] = "Assert Failed: ";
inline constexpr const char ASSERT_IN_FILE[] = " in file ";
inline constexpr const char ASSERT_LINE[] = ", line ";
inline constexpr const char ASSERT_END[] = ".\n";
// Hour and minute words have a blank on both sides, so number and unit can simply be joined: 1, 2
// and 5 give "1 hour 2 minutes 5 seconds". The singular forms are for a count of one.
inline constexpr const char HOUR[] = " hour ";
inline constexpr const char HOURS[] = " hours ";
inline constexpr const char MINUTE[] = " minute ";
inline constexpr const char MINUTES[] = " minutes ";
// Without a blank behind it, as seconds close the time text.
inline constexpr const char SECOND[] = " second";
inline constexpr const char SECONDS[] = " seconds";

// Protocol lines (XEL), as the parent program reads them; the printf formats are exact.
inline constexpr const char ROW_SEPARATOR[] = ":::";
inline constexpr const char BEGIN_DIAG_SUITE[] = "BeginDiagSuite";
inline constexpr const char END_DIAG_SUITE[] = "EndDiagSuite";
// The zero fill of the end line's three-digit result field ("%03c" would pad with blanks).
inline constexpr const char END_DIAG_SUITE_FILL[] = "00";
inline constexpr const char BEGIN_DIAG[] = "BeginDiag";
inline constexpr const char END_DIAG[] = "EndDiag";
inline constexpr const char PRG_DIAG_SUITE[] = "PrgDiagSuite";
// Contains its separator and line end and takes an int, filled with zeros to three digits: 7
// becomes "PrgDiag:::007" and 100 becomes "PrgDiag:::100".
inline constexpr const char PRG_DIAG_FORMAT[] = "PrgDiag:::%03d\n";
// Takes a double and prints whole seconds, filled with zeros to five characters: 75.4 becomes
// "00075". A larger number is not cut but makes the field wider.
inline constexpr const char SECONDS_FORMAT[] = "%05.0f";

// Pieces written as they are.
inline constexpr const char GREATER[] = ">";
inline constexpr const char DASH[] = "-";
inline constexpr const char BLANK[] = " ";
inline constexpr const char TWO_BLANKS[] = "  ";
// Indents the result, status and time lines that CliStdioFile writes.
inline constexpr const char THREE_BLANKS[] = "   ";
// A line end inside a text; unlike std::endl it does not flush, so in CliStdioFile it does not by
// itself drain the buffer.
inline constexpr const char NEWLINE[] = "\n";
inline constexpr const char TAB[] = "\t";
inline constexpr const char OPEN_PARENTHESIS[] = "(";
inline constexpr const char CLOSE_PARENTHESIS[] = ")";
inline constexpr const char COMMA[] = ",";
inline constexpr const char DOT[] = ".";
inline constexpr const char EXCLAMATION[] = "!";
inline constexpr const char COLON[] = ":";
// Write it as data, not as a printf format, where a lone "%" is an incomplete conversion.
inline constexpr const char PERCENT[] = "%";

// Separator lines.
inline constexpr const char DASH_LINE[] =
    "--------------------------------------------------------------";
// The separator lines hold no line end; the writer adds it, as CliStdioFile::PrintSeparator does
// for DASH_LINE.
inline constexpr const char DOT_LINE[] = "..............................................";
inline constexpr const char EQUALS_LINE[] =
    "==========================================================";

}  // namespace CliTexts
