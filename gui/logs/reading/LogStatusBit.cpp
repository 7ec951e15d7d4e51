/*
 * Maps a result word to its bit by exact, case-sensitive comparison with the vocabulary; a word
 * that matches none falls through to 0.
 */
#include "LogStatusBit.h"

#include "core/LogVocabulary.h"

int32_t LogStatusBitOf(std::string_view word) {
  if (word == LogVocabulary::SUCCESS) return LOG_STATUS_SUCCESS;
  if (word == LogVocabulary::FAILED) return LOG_STATUS_FAILED;
  if (word == LogVocabulary::RESULT_WARNING) return LOG_STATUS_WARNING;
  if (word == LogVocabulary::ABORTED) return LOG_STATUS_ABORTED;
  if (word == LogVocabulary::NOT_APPLICABLE) return LOG_STATUS_NOT_APPLICABLE;
  if (word == LogVocabulary::INVALID) return LOG_STATUS_INVALID;
  return 0;
}
