#include "core/DeferredFileIcon.h"

#include "core/ForwardingIconEngine.h"

#include <optional>

namespace {

class DeferredFileIconEngine final : public ForwardingIconEngine {
public:
	explicit DeferredFileIconEngine(QString file) : m_file(std::move(file)) {}

	QString key() const override { return QStringLiteral("DeferredFileIconEngine"); }
	// A copy that is changed (a detached icon) changes only itself: the loaded icon is copied on
	// write, an unloaded one is read again by the copy.
	QIconEngine *clone() const override { return new DeferredFileIconEngine(*this); }

private:
	DeferredFileIconEngine(const DeferredFileIconEngine &) = default;

	QIcon &icon() const override {
		if (!m_icon) {
			m_icon.emplace(m_file);
		}
		return *m_icon;
	}

	const QString m_file;
	/// The file's icon once it has been asked for.
	mutable std::optional< QIcon > m_icon;
};

} // namespace

QIcon deferredFileIcon(const QString &file) {
	return QIcon(new DeferredFileIconEngine(file));
}
