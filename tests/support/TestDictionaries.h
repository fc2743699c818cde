#pragma once

// The system dictionaries as the tests see them: a private folder holding a
// copy of the system's en_US and nothing else, so that no test depends on
// which other hunspell-* packages the machine has installed.

#include <QString>

// The folder (ending in "/"), made at the first call and kept until the
// test program ends.
QString TestSystemDictionaryFolder();
// Points the spell check's system folders at that folder alone. The test
// main calls it once; a test that puts other folders in place calls it
// again when it is done.
void UseTestSystemDictionaries();
