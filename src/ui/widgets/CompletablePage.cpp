/*
 * Constructs the page; it counts as complete until setComplete(false) is called.
 */
#include "ui/widgets/CompletablePage.h"

CompletablePage::CompletablePage(QWidget *parent) : QWizardPage(parent) {}

#include "moc_CompletablePage.cpp"
