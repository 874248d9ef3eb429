/*
 * Defines the signal carrier for debug-log lines; a parent QObject deletes it along with itself.
 */
#include "core/LogEmitter.h"

LogEmitter::LogEmitter(QObject *parent) : QObject(parent) {}

#include "moc_LogEmitter.cpp"
