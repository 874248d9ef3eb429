#include "product/ApplicationPalette.h"

ApplicationPalette::ApplicationPalette(QWidget *parent) : QWidget(parent) {
	setObjectName(QStringLiteral("ApplicationPalette"));
}

ApplicationPalette::~ApplicationPalette() = default;

#include "moc_ApplicationPalette.cpp"
