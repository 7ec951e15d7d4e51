// The diagnostic-argument grammar: device ids, test lists and their parameters.
#include "CliController.h"
#include "CliTexts.h"
#include "MorduStdio.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "vantor/StringHandler.h"

using mordu_service::ModuleInterfaceView;
using mordu_service::OptionMap;
using mordu_service::TestView;

namespace {

std::string WithoutBlanks(StringHandler* handler, const std::string& text) {
  std::string out;
  if (handler != nullptr) {
    handler->RemoveSpaces(text, out);
  } else {
    // Without a handler only the space character is dropped; tabs and other white space remain.
    for (char c : text)
      if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

// Examines the elements of argv from `arguments_scanned_` up to, not including, `end`
// (the position of the "-M" just met, or argc for the final scan).
int CliController::ScanDeviceArguments(int end, char** argv, bool /*final*/,
                                       std::string& error_text) {
  // Devices go to the module that module_name_ names now, so the scan up to a "-M" has to run
  // before that name changes to the new module. Each call continues where the last one ended:
  // after a scan with end 4, one with end 7 looks at positions 4, 5 and 6.
  for (int i = arguments_scanned_; i < end; ++i) {
    // Positions are those of the original argv. Those in consumed_arguments_ are already accounted
    // for and must not be read as device ids.
    if (consumed_arguments_.count(i) != 0) continue;
    const std::string t = WithoutBlanks(string_handler_, argv[i]);
    if (t.empty()) continue;
    if (t == CliTexts::DASH) {
      error_text += std::string(CliTexts::FOLLOWING_DEVICES_NOT_AVAILABLE) + CliTexts::COLON +
                    CliTexts::BLANK + CliTexts::DASH;
      return PARSE_FATAL;
    }
    if (t[0] == '-') continue;
    options_.Set(OPTION_DEVICE_IDS);
    // Null before any "-M"; the module's name itself may be empty.
    ModuleSelection* selection = FindSelection(chosen_modules_, module_name_);
    if (selection == nullptr) {
      error_text = std::string(CliTexts::GARBAGE) + CliTexts::OPEN_PARENTHESIS;
      // The message quotes everything from the first stray element to the end of the range as
      // typed, options included: "x" followed by "y" is listed as "x, y".
      for (int j = i; j < end; ++j) {
        if (j > i) error_text += std::string(CliTexts::COMMA) + CliTexts::BLANK;
        error_text += argv[j];
      }
      error_text += std::string(CliTexts::CLOSE_PARENTHESIS) + CliTexts::BLANK +
                    CliTexts::FOUND_OUTSIDE_MODULE_SCOPE;
      return PARSE_FATAL;
    }
    bool created = false;
    DeviceEntry* entry = selection->FindOrAddDevice(t, &created);
    // A repeated id reuses its existing entry and is only noted for a warning.
    if (!created) duplicate_devices_.Append(t);
    entry->module_wide = true;
    selection->module_devices_given = true;
  }
  // The position only moves forward, so no element is examined twice. The fatal returns above
  // leave it unchanged.
  if (end > arguments_scanned_) arguments_scanned_ = end;
  return PARSE_OK;
}

int CliController::ParseDiagnosticArguments(std::string& error_text) {
  bool any_loaded = false;
  for (auto& entry : chosen_modules_) {
    // The methods called below find their module through module_name_, so it has to be set before
    // any test list is parsed.
    module_name_ = entry.first;
    ModuleSelection* selection = entry.second;
    // The test lists of a module that is not loaded are not checked at all, since there are no
    // tests to compare them with; CollectWarnings reports the module.
    if (selection->module == nullptr) continue;
    any_loaded = true;
    if (selection->diagnostics.empty()) {
      selection->default_diagnostic = true;
      continue;
    }
    for (DiagnosticSelection* diagnostic : selection->diagnostics) {
      const int r = ParseDiagnosticTests(diagnostic, error_text);
      if (r != PARSE_OK) return r;
    }
  }
  // One loaded module is enough to avoid this status, and a command line that chose no module does
  // not set it either.
  if (!chosen_modules_.empty() && !any_loaded) UpdateStatus(STATUS_MODULE_NOT_AVAILABLE);
  return PARSE_OK;
}

int CliController::ParseDiagnosticTests(DiagnosticSelection* selection, std::string& error_text) {
  if (selection == nullptr) {
    error_text = CliTexts::NO_DIAGNOSTIC_TO_BE_PARSED;
    return PARSE_FATAL;
  }
  // The text is a comma-separated mix of tests and device ids. Empty text means all tests on the
  // whole module.
  const std::string t = WithoutBlanks(string_handler_, selection->tests_text);
  if (t.empty()) {
    selection->all_tests = true;
    selection->module_wide = true;
    return PARSE_OK;
  }
  if (CheckParentheses(t, error_text) != PARSE_OK) return PARSE_FATAL;
  std::vector<std::string*>* elements = nullptr;
  if (SplitTestList(t, elements, error_text) != PARSE_OK) return PARSE_FATAL;

  bool any_device = false;
  int result = PARSE_OK;
  for (std::string* element : *elements) {
    // A fatal element ends the loop rather than the method, because the elements still have to be
    // freed below.
    if (result != PARSE_OK) break;
    const int r = ParseTestElement(*element, selection, error_text);
    // This result is not a failure. The error text that ParseTestElement wrote stays behind, but
    // the result remains PARSE_OK and Start prints the text only for a nonzero result.
    if (r == PARSE_TEST_NOT_FOUND) {
      // Not a test of this diagnostic: a device id for it.
      any_device = true;
      const std::string id = WithoutBlanks(string_handler_, *element);
      tests_as_devices_.Append(id);
      ModuleSelection* module = FindSelection(chosen_modules_, module_name_);
      if (module != nullptr) {
        bool created = false;
        DeviceEntry* device = module->FindOrAddDevice(id, &created);
        if (!created) warnings_.Append(CliTexts::REDUNDANT_DEVICE_ENTRY);
        device->diagnostics.push_back(selection);
      }
    } else if (r == PARSE_FATAL) {
      result = PARSE_FATAL;
    }
  }
  for (std::string* element : *elements) delete element;
  delete elements;
  if (result != PARSE_OK) return result;
  // The two defaults are independent. "t1" alone runs t1 on the whole module, "d1" alone runs all
  // tests on device d1, and "t1,d1" sets neither flag and runs t1 for d1, given that t1 is a test
  // and d1 is not.
  if (selection->tests.empty()) selection->all_tests = true;
  if (!any_device) selection->module_wide = true;
  return PARSE_OK;
}

// Compares only the totals, so ")(" passes here with depth 0; SplitTestList rejects wrong order
// and nesting.
int CliController::CheckParentheses(std::string text, std::string& error_text) {
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
  }
  if (depth != 0) {
    error_text = CliTexts::PARENTHESES_MISMATCH;
    return PARSE_FATAL;
  }
  return PARSE_OK;
}

// On success the caller owns the vector and its strings and must delete both. On failure they are
// freed here and the pointer is set to null.
int CliController::SplitTestList(std::string text, std::vector<std::string*>*& elements,
                                 std::string& error_text) {
  elements = new std::vector<std::string*>();
  auto fail = [&](const char* key) {
    error_text = key;
    for (std::string* e : *elements) delete e;
    delete elements;
    elements = nullptr;
    return PARSE_FATAL;
  };
  if (text.empty()) return fail(CliTexts::EMPTY_DIAGNOSTIC_ARGUMENT);
  const std::string s = WithoutBlanks(string_handler_, text);
  if (s.empty()) return fail(CliTexts::EMPTY_DIAGNOSTIC_ARGUMENT);
  // "Not found" is the end of s, a position past every index, so nothing wraps around.
  const size_t none = s.size();
  auto find = [&](char c, size_t from) {
    const size_t p = s.find(c, from);
    return p == std::string::npos ? none : p;
  };
  size_t start = 0;
  for (;;) {
    size_t comma = find(',', start);
    const size_t open = find('(', start);
    const size_t close = find(')', start);
    // With neither parenthesis left both positions equal the end, so this fires only when a
    // closing one really comes first.
    if (close < open) return fail(CliTexts::CLOSING_WITHOUT_OPENING);
    // The comma found may lie inside the parameters, so the element is extended to its closing
    // parenthesis. In "a(1,2),b" the first comma is at 3, but the parenthesis closes at 5, so the
    // separator is at 6 and the elements are "a(1,2)" and "b". Nested text such as "a((b))" fails
    // here, because the first closing parenthesis is followed by another instead of a comma.
    if (open < comma) {
      if (close == none) return fail(CliTexts::NO_PARENTHESE_CLOSING);
      comma = close + 1;
      if (comma < s.size() && s[comma] != ',') return fail(CliTexts::TEST_WITHOUT_SEPARATOR);
    }
    // Catches a leading comma and two commas in a row.
    if (comma == start) return fail(CliTexts::EMPTY_TEST);
    elements->push_back(new std::string(s.substr(start, comma - start)));
    if (comma >= s.size()) break;
    start = comma + 1;
    if (start >= s.size()) break;
  }
  // A trailing comma leaves the loop without an empty element being seen: for "a," the start
  // becomes 2, the length. This check reports it.
  if (s.back() == ',') return fail(CliTexts::EMPTY_TEST);
  return PARSE_OK;
}

int CliController::ParseTestElement(std::string element, DiagnosticSelection* selection,
                                    std::string& error_text) {
  if (element.empty()) {
    error_text = CliTexts::EMPTY_TEST;
    return PARSE_FATAL;
  }
  const std::string t = WithoutBlanks(string_handler_, element);
  const size_t open = t.find('(');
  const std::string name = open == std::string::npos ? t : t.substr(0, open);
  // The parentheses stay in the parameter text, as ParseTestParameters expects: "t(1,2)" gives the
  // name "t" and the parameters "(1,2)".
  const std::string params = open == std::string::npos ? std::string() : t.substr(open);
  if (name.empty()) {
    error_text = CliTexts::EXPECTED_TEST_NOT_VALID;
    return PARSE_TEST_NOT_FOUND;
  }
  TestView* test = FindTest(selection, name);
  if (test == nullptr) {
    error_text = CliTexts::EXPECTED_TEST_NOT_VALID;
    return PARSE_TEST_NOT_FOUND;
  }
  // The attribute lookup comes before the test is recorded: an element that ends up as a
  // device id must never be a test as well.
  ModuleSelection* module_selection = FindSelection(chosen_modules_, module_name_);
  ModuleInterfaceView* module = module_selection != nullptr ? module_selection->module : nullptr;
  OptionMap* names = module != nullptr ? module->attribute_names() : nullptr;
  mordu_service::OptionView* option = nullptr;
  if (names != nullptr) {
    // FindTest compared only the id, while this lookup uses the test's whole attributes, so it can
    // still come back empty.
    auto found = names->find(test->attributes());
    if (found != names->end()) option = found->second;
  }
  if (option == nullptr) {
    error_text = CliTexts::EXPECTED_TEST_NOT_VALID;
    return PARSE_TEST_NOT_FOUND;
  }

  const std::string test_name = test->name();
  // Looked up by the test's own name, not the typed one, so the long and short option names of one
  // test meet in one entry. The first mention's parameters stay: after "t(1),t(2)" the text is
  // still "(1)".
  TestSelection* chosen = selection->FindTest(test_name);
  if (chosen != nullptr) {
    duplicate_tests_.Append(name);
  } else {
    chosen = new TestSelection();
    chosen->name = test_name;
    chosen->parameters_text = params;
    chosen->test = test;
    selection->tests.emplace_back(test_name, chosen);
  }
  if (ParseTestParameters(chosen, error_text) != PARSE_OK) return PARSE_FATAL;

  const int kind = option->parameter_kind();
  // Empty parentheses count as no parameters, so "t()" fails here just like "t".
  if (kind == mordu_service::OPTION_PARAMETERS_REQUIRED && chosen->parameters.empty()) {
    error_text = CliTexts::NO_ARGUMENTS_ON_MANDATORY_TEST;
    return PARSE_FATAL;
  }
  // Surplus parameters do not stop the run; they only lead to a warning.
  if (kind == mordu_service::OPTION_PARAMETERS_NONE && !chosen->parameters.empty())
    ignored_arguments_.Append(name);
  return PARSE_OK;
}

int CliController::ParseTestParameters(TestSelection* selection, std::string& error_text) {
  const std::string& p = selection->parameters_text;
  if (p.empty()) return PARSE_OK;
  if (p.front() != '(' || p.back() != ')' || p.size() < 2) {
    error_text = CliTexts::TEST_WITH_INVALID_PARAMETERS_FORMAT;
    return PARSE_FATAL;
  }
  // Cuts off the outer parentheses: "(1,2)" has 5 characters, so 3 are taken from position 1,
  // giving "1,2".
  const std::string inner = p.substr(1, p.size() - 2);
  if (inner.empty()) return PARSE_OK;
  size_t start = 0;
  for (;;) {
    const size_t comma = inner.find(',', start);
    const std::string piece =
        inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Also catches a trailing comma. For "1," the start becomes 2, equal to the length, where
    // substr still returns an empty string instead of throwing.
    if (piece.empty()) {
      error_text = CliTexts::TEST_PARAMETER_EMPTY;
      return PARSE_FATAL;
    }
    selection->parameters.emplace(piece, piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return PARSE_OK;
}

TestView* CliController::FindTest(DiagnosticSelection* selection, std::string name) {
  if (module_name_.empty() || selection == nullptr) return nullptr;
  ModuleSelection* module_selection = FindSelection(chosen_modules_, module_name_);
  if (module_selection == nullptr || module_selection->module == nullptr) return nullptr;
  OptionMap* names = module_selection->module->attribute_names();
  if (names == nullptr || selection->diagnostic == nullptr) return nullptr;
  for (const auto& entry : *names) {
    if (entry.second == nullptr) continue;
    // The typed name must equal an option's long or short name exactly, including case. If the
    // diagnostic has no test with that option's id, the search goes on with the next option.
    if (entry.second->long_name() != name && entry.second->short_name() != name) continue;
    std::vector<TestView*>* tests = selection->diagnostic->tests();
    if (tests == nullptr) return nullptr;
    for (TestView* test : *tests)
      if (test != nullptr && test->attributes().id == entry.first.id) return test;
  }
  return nullptr;
}

void CliController::CollectWarnings() {
  // A copy, because items() returns a reference to the vector that the next line empties. The keys
  // are added back after the list warnings, which therefore come first. Anything in warnings_ on
  // entry is taken as a key, so this should run once per parse.
  const std::vector<std::string> keys = warnings_.items();
  warnings_.clear();
  auto convert = [this](const std::string& key) {
    MorduStdio fallback;
    MorduStdio* out = output_ != nullptr ? output_ : &fallback;
    return out->KeyToText(key, false, true, true);
  };
  const std::pair<const UniqueTextList*, const char*> lists[] = {
      {&duplicate_modules_, CliTexts::DUPLICATED_MODULES_ENTRY},
      {&tests_as_devices_, CliTexts::TESTS_TREATED_AS_DEVICE},
      {&duplicate_tests_, CliTexts::DUPLICATED_TESTS},
      {&duplicate_devices_, CliTexts::DUPLICATED_GLOBAL_DEVICE},
      {&ignored_arguments_, CliTexts::NOT_REQUIRED_ARGUMENTS_IGNORED},
  };
  for (const auto& list : lists) {
    if (list.first->empty()) continue;
    // Only the heading goes through KeyToText; the items are the user's own words and are appended
    // unchanged.
    std::string text = convert(std::string(list.second) + CliTexts::COLON + CliTexts::BLANK);
    bool first = true;
    for (const std::string& item : list.first->items()) {
      if (!first) text += std::string(CliTexts::COMMA) + CliTexts::BLANK;
      text += item;
      first = false;
    }
    warnings_.Append(text);
  }
  for (const std::string& key : keys) warnings_.Append(convert(key));
  if (!chosen_modules_.empty()) AddModuleWarning();
}

void CliController::AddModuleWarning() {
  if (modules_ == nullptr || modules_->empty()) {
    warnings_.Append(CliTexts::NO_MODULE_LOADED);
    return;
  }
  MorduStdio fallback;
  MorduStdio* out = output_ != nullptr ? output_ : &fallback;
  std::string text = out->KeyToText(CliTexts::FOLLOWING_MODULES_NOT_AVAILABLE, false, true, true) +
                     CliTexts::COLON + CliTexts::BLANK;
  bool missing = false;
  bool any_loaded = false;
  for (const auto& entry : chosen_modules_) {
    if (entry.second->module == nullptr) {
      text += entry.first + CliTexts::COMMA + CliTexts::BLANK;
      missing = true;
    } else {
      any_loaded = true;
    }
  }
  if (missing) {
    // Removes the last separator, which relies on COMMA and BLANK being one character each.
    text.resize(text.size() - 2);
    warnings_.Append(text);
  }
  // Start reads these bits right afterwards, when it chooses the form of the banner.
  if (!any_loaded) {
    options_.Set(OPTION_HELP);
    options_.Set(OPTION_INFORMATION);
  }
}
