#pragma once

#include "mordu_service/IniParseResult.h"

// The record is the service's own, since the module checks fill it.
using IniParseResult = mordu_service::IniParseResult;
