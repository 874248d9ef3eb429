#ifndef DRENOT_CORE_FORWARDINGICONENGINE_H_
#define DRENOT_CORE_FORWARDINGICONENGINE_H_

#include <QtGui/QIcon>
#include <QtGui/QIconEngine>

/// An icon engine that answers every question as the icon `icon()` gives: the base of icons that
/// make their real icon only when it is first painted or asked about. A subclass makes that icon
/// in `icon()` and says whether the icon is null before it is made, where that must not make it.
class ForwardingIconEngine : public QIconEngine {
public:
	void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
	QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
	QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
	QList< QSize > availableSizes(QIcon::Mode mode, QIcon::State state) const override;
	void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
	void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
	QString iconName() const override;
	void virtual_hook(int id, void *data) override;

protected:
	ForwardingIconEngine() = default;
	ForwardingIconEngine(const ForwardingIconEngine &) = default;

	/// The icon every question goes to, made on the first call.
	virtual QIcon &icon() const = 0;
	/// Whether the icon is null; by default the made icon's answer.
	virtual bool iconIsNull() const { return icon().isNull(); }
};

#endif
