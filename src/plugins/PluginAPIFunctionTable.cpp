// The two function tables plugins receive, and the C functions behind their entries.

#include "plugins/Plugin.h"
#include "plugins/PluginAPI.h"

namespace API {
namespace {

/// The body of every table function: hands the operation to the main thread and waits for its
/// code at most kCallTimeout. After that the call is cancelled: the operation does not run any
/// more (its out-parameters stay untouched) and the plugin gets 19, unless the operation stored
/// its code in the meantime.
template < typename... Args >
palvor_error_t callOnMainThread(palvor_error_t (PalvorAPI::*operation)(Args...), Args... args) {
	auto promise = std::make_shared< api_promise_t >();
	std::future< palvor_error_t > result = promise->getFuture();
	PalvorAPI::get().serve(promise, [operation, args...](PalvorAPI &api) { return (api.*operation)(args...); });
	if (result.wait_for(kCallTimeout) != std::future_status::ready) {
		promise->cancel();
	}
	return result.get();
}

/// The C function of one table entry: same arguments as the operation, whose signature the table's
/// pointer type has to match.
template < auto Operation > struct TableEntry;

template < typename... Args, palvor_error_t (PalvorAPI::*Operation)(Args...) > struct TableEntry< Operation > {
	static palvor_error_t call(Args... args) { return callOnMainThread(Operation, args...); }
};

/// The 37 entries both tables share, assigned by name so that no two can trade places.
template < typename Table > constexpr void fillCommonEntries(Table &table) {
	table.freeMemory = &TableEntry< &PalvorAPI::freeMemory_v_1_0_x >::call;
	table.getActiveServerConnection = &TableEntry< &PalvorAPI::getActiveServerConnection_v_1_0_x >::call;
	table.isConnectionSynchronized = &TableEntry< &PalvorAPI::isConnectionSynchronized_v_1_0_x >::call;
	table.getLocalUserID = &TableEntry< &PalvorAPI::getLocalUserID_v_1_0_x >::call;
	table.getUserName = &TableEntry< &PalvorAPI::getUserName_v_1_0_x >::call;
	table.getChannelName = &TableEntry< &PalvorAPI::getChannelName_v_1_0_x >::call;
	table.getAllUsers = &TableEntry< &PalvorAPI::getAllUsers_v_1_0_x >::call;
	table.getAllChannels = &TableEntry< &PalvorAPI::getAllChannels_v_1_0_x >::call;
	table.getChannelOfUser = &TableEntry< &PalvorAPI::getChannelOfUser_v_1_0_x >::call;
	table.getUsersInChannel = &TableEntry< &PalvorAPI::getUsersInChannel_v_1_0_x >::call;
	table.getLocalUserTransmissionMode = &TableEntry< &PalvorAPI::getLocalUserTransmissionMode_v_1_0_x >::call;
	table.isUserLocallyMuted = &TableEntry< &PalvorAPI::isUserLocallyMuted_v_1_0_x >::call;
	table.isLocalUserMuted = &TableEntry< &PalvorAPI::isLocalUserMuted_v_1_0_x >::call;
	table.isLocalUserDeafened = &TableEntry< &PalvorAPI::isLocalUserDeafened_v_1_0_x >::call;
	table.getUserHash = &TableEntry< &PalvorAPI::getUserHash_v_1_0_x >::call;
	table.getServerHash = &TableEntry< &PalvorAPI::getServerHash_v_1_0_x >::call;
	table.getUserComment = &TableEntry< &PalvorAPI::getUserComment_v_1_0_x >::call;
	table.getChannelDescription = &TableEntry< &PalvorAPI::getChannelDescription_v_1_0_x >::call;
	table.requestLocalUserTransmissionMode = &TableEntry< &PalvorAPI::requestLocalUserTransmissionMode_v_1_0_x >::call;
	table.requestUserMove = &TableEntry< &PalvorAPI::requestUserMove_v_1_0_x >::call;
	table.requestMicrophoneActivationOverwrite =
	    &TableEntry< &PalvorAPI::requestMicrophoneActivationOverwrite_v_1_0_x >::call;
	table.requestLocalMute = &TableEntry< &PalvorAPI::requestLocalMute_v_1_0_x >::call;
	table.requestLocalUserMute = &TableEntry< &PalvorAPI::requestLocalUserMute_v_1_0_x >::call;
	table.requestLocalUserDeaf = &TableEntry< &PalvorAPI::requestLocalUserDeaf_v_1_0_x >::call;
	table.requestSetLocalUserComment = &TableEntry< &PalvorAPI::requestSetLocalUserComment_v_1_0_x >::call;
	table.findUserByName = &TableEntry< &PalvorAPI::findUserByName_v_1_0_x >::call;
	table.findChannelByName = &TableEntry< &PalvorAPI::findChannelByName_v_1_0_x >::call;
	table.getPalvorSetting_bool = &TableEntry< &PalvorAPI::getPalvorSetting_bool_v_1_0_x >::call;
	table.getPalvorSetting_int = &TableEntry< &PalvorAPI::getPalvorSetting_int_v_1_0_x >::call;
	table.getPalvorSetting_double = &TableEntry< &PalvorAPI::getPalvorSetting_double_v_1_0_x >::call;
	table.getPalvorSetting_string = &TableEntry< &PalvorAPI::getPalvorSetting_string_v_1_0_x >::call;
	table.setPalvorSetting_bool = &TableEntry< &PalvorAPI::setPalvorSetting_bool_v_1_0_x >::call;
	table.setPalvorSetting_int = &TableEntry< &PalvorAPI::setPalvorSetting_int_v_1_0_x >::call;
	table.setPalvorSetting_double = &TableEntry< &PalvorAPI::setPalvorSetting_double_v_1_0_x >::call;
	table.setPalvorSetting_string = &TableEntry< &PalvorAPI::setPalvorSetting_string_v_1_0_x >::call;
	table.sendData = &TableEntry< &PalvorAPI::sendData_v_1_0_x >::call;
	table.log = &TableEntry< &PalvorAPI::log_v_1_0_x >::call;
}

constexpr PluginAPIFunctionTable_v_1_0_x makeTable_v_1_0_x() {
	PluginAPIFunctionTable_v_1_0_x table{};
	fillCommonEntries(table);
	table.playSample = &TableEntry< &PalvorAPI::playSample_v_1_0_x >::call;
	return table;
}

constexpr PluginAPIFunctionTable_v_1_2_x makeTable_v_1_2_x() {
	PluginAPIFunctionTable_v_1_2_x table{};
	fillCommonEntries(table);
	table.playSample = &TableEntry< &PalvorAPI::playSample_v_1_2_x >::call;
	return table;
}

// Constant tables: they live in read-only memory for the whole process, so every plugin may keep
// the address, and none can change what another one calls.
constexpr PluginAPIFunctionTable_v_1_0_x kTable_v_1_0_x = makeTable_v_1_0_x();
constexpr PluginAPIFunctionTable_v_1_2_x kTable_v_1_2_x = makeTable_v_1_2_x();

} // namespace

const PluginAPIFunctionTable_v_1_0_x &functionTable_v_1_0_x() {
	return kTable_v_1_0_x;
}

const PluginAPIFunctionTable_v_1_2_x &functionTable_v_1_2_x() {
	return kTable_v_1_2_x;
}

const void *functionTableFor(palvor_version_t apiVersion) {
	if (apiVersion.major < 0 || apiVersion.minor < 0 || apiVersion.patch < 0) {
		return nullptr;
	}
	if (apiVersion >= palvor_version_t{1, 0, 0} && apiVersion < palvor_version_t{1, 2, 0}) {
		return &functionTable_v_1_0_x();
	}
	if (apiVersion >= palvor_version_t{1, 2, 0} && apiVersion < palvor_version_t{1, 3, 0}) {
		return &functionTable_v_1_2_x();
	}
	return nullptr;
}

} // namespace API
