#ifndef DRENOT_TESTS_SUPPORT_TURKISHFLAG_H_
#define DRENOT_TESTS_SUPPORT_TURKISHFLAG_H_

#include "branding/Branding.h"

/// Sets the Turkish-interface flag for the lifetime of the object.
class TurkishFlag {
public:
	explicit TurkishFlag(bool set) : m_previous(Drenot::turkishInterface.exchange(set)) {}
	~TurkishFlag() { Drenot::turkishInterface.exchange(m_previous); }

	TurkishFlag(const TurkishFlag &) = delete;
	TurkishFlag &operator=(const TurkishFlag &) = delete;

private:
	bool m_previous;
};

#endif
