/*
 * Declares the process-wide handler that parses timestamps, turns them into seconds and formats
 * them.
 */
#pragma once
#include "vantor/TimeHandler.h"

class PosixTimeHandler : public TimeHandler {
 public:
  static PosixTimeHandler* Instance();

  bool ParseTime(const std::string& token, struct tm* time) override;
  int64_t MakeTime(struct tm* time) override;
  std::string ToText(int64_t seconds) override;
};
