#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mordu_service {

class DiagnosticView;
class TestView;

// What one MorduService::Execute call runs: diagnostics in run order, each with its tests
// in run order and the parameters handed to each test.
typedef std::map<std::string, std::string> TestParameters;
typedef std::vector<std::pair<TestView*, TestParameters>> TestList;
typedef std::vector<std::pair<DiagnosticView*, TestList>> DiagnosticList;

}  // namespace mordu_service
