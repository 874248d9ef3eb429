#ifndef DRENOT_CORE_EXITCODES_H_
#define DRENOT_CORE_EXITCODES_H_

namespace ExitCodes {

/// The event loop's result that asks start-up's caller to start the program again.
constexpr int kRestart = 64738;

} // namespace ExitCodes

#endif
