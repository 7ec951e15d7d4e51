// A tiny shared object loaded from memory by the module tests.
extern "C" int Fixture_Value() { return 1; }
extern "C" int OnlyInFixtureA() { return 11; }
