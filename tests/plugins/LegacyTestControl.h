#ifndef DRENOT_TESTS_PLUGINS_LEGACYTESTCONTROL_H_
#define DRENOT_TESTS_PLUGINS_LEGACYTESTCONTROL_H_

// The older positional-audio test library's behaviour, chosen by the tests before the client asks
// it, and what it saw. Reached with dlsym("legacyTest_control") on the library the client loads.

#include "plugins/LegacyPluginRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct LegacyTestControl {
	// What the getters return.
	bool offerRecord = true;
	bool offerRecord2 = false;
	bool offerQtRecord = false;
	bool throwInGetter = false;
	std::uint32_t magic = LegacyPluginRecord::kMagic;
	std::wstring name = L"Legacy test";
	std::wstring versionText;
	std::wstring description = L"A positional library of the old kind";
	bool withDialogs = false;
	int linkResult = 1;
	int fetchResult = 1;
	std::string context = "legacy-context";
	std::wstring identity = L"legacy-identity";

	// What the library saw.
	int linkCalls = 0;
	int link2Calls = 0;
	int unlinkCalls = 0;
	int aboutCalls = 0;
	int configureCalls = 0;
	int qtAboutCalls = 0;
	void *qtAboutParent = nullptr;
	std::size_t programCount = 0;
	std::wstring firstProgram;
	unsigned long long firstProgramPID = 0;
};

using LegacyTestControlFunction = LegacyTestControl *(*)();

#endif
