// A second tiny shared object with the same exported name and a different answer.
extern "C" int Fixture_Value() { return 2; }
extern "C" int OnlyInFixtureB() { return 22; }
