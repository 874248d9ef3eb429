#ifndef DRENOT_TESTS_SUPPORT_QTSYNCFORSANITIZER_H_
#define DRENOT_TESTS_SUPPORT_QTSYNCFORSANITIZER_H_

/// ThreadSanitizer set only: lets the sanitizer see the hand-overs Qt's own thread and event code
/// makes (see QtSyncForSanitizer.cpp). Called once by the test main, before any test runs.
void announceQtSynchronisationToSanitizer();

#endif
