/*
 * Defines only the constructor, which passes the parent to QObject.
 */
#include "app/LogEmitter.h"

LogEmitter::LogEmitter(QObject *parent) : QObject(parent) {}
