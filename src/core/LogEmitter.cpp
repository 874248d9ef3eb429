#include "core/LogEmitter.h"

LogEmitter::LogEmitter(QObject *parent) : QObject(parent) {}
