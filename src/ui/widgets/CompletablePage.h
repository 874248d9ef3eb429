#ifndef DRENOT_UI_WIDGETS_COMPLETABLEPAGE_H_
#define DRENOT_UI_WIDGETS_COMPLETABLEPAGE_H_

#include <QtWidgets/QWizardPage>

/// A wizard page whose completeness its owner sets; the owner emits completeChanged() afterwards.
class CompletablePage : public QWizardPage {
	Q_OBJECT
	Q_DISABLE_COPY(CompletablePage)

public:
	explicit CompletablePage(QWidget *parent = nullptr);

	void setComplete(bool complete) { m_complete = complete; }
	bool isComplete() const override { return m_complete; }

private:
	bool m_complete = true;
};

#endif
