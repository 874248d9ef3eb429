#ifndef DRENOT_PRODUCT_APPLICATIONPALETTE_H_
#define DRENOT_PRODUCT_APPLICATIONPALETTE_H_

#include <QtWidgets/QWidget>

/// Carries the application palette that style sheets may set; never shown. Start-up creates one
/// and keeps it until the end of the run.
class ApplicationPalette : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(ApplicationPalette)

public:
	explicit ApplicationPalette(QWidget *parent = nullptr);
	~ApplicationPalette() override;
};

#endif
