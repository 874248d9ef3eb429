#include "ui/widgets/PVComboBox.h"

PVComboBox::PVComboBox(QWidget *parent) : QComboBox(parent) {}

#include "moc_PVComboBox.cpp"
