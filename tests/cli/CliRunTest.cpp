#include <gtest/gtest.h>
TEST(CliRun, Placeholder) {}
