/* A small library whose only purpose is its version resource (or the lack of one). */
__declspec(dllexport) int FixtureValue(void) { return 1; }
