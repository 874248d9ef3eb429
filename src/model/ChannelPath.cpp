#include "model/ChannelPath.h"

#include "model/Channel.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

/// The children of one channel by lower-cased name, the first in child order for each name.
class ChildNames {
public:
	explicit ChildNames(const Channel *channel) {
		for (Channel *child : channel->children) {
			const QString name = child->name.toLower();
			if (!m_byName.contains(name)) {
				m_byName.insert(name, child);
				m_lengths.insert(name.size());
				m_longest = qMax(m_longest, name.size());
			}
		}
	}

	/// The child named name (lower-cased); null for none. Only a name of a length that some child
	/// has is looked up, so that a long name that matches nothing costs no hashing of it.
	Channel *find(const QString &name) const {
		return m_lengths.contains(name.size()) ? m_byName.value(name) : nullptr;
	}
	/// No child's name is longer than this.
	int longest() const { return m_longest; }

private:
	QHash< QString, Channel * > m_byName;
	QSet< int > m_lengths;
	int m_longest = 0;
};

} // namespace

ChannelPathMatch findChannelByPath(Channel *start, const QString &path) {
	ChannelPathMatch match;
	match.channel = start;
	if (!start) {
		return match;
	}
	ChildNames children(start);
	QString accumulated;
	bool accumulating = false;
	const QStringView whole(path);
	for (qsizetype from = 0; from <= whole.size();) {
		qsizetype to = whole.indexOf(QLatin1Char('/'), from);
		if (to < 0) {
			to = whole.size();
		}
		const QStringView part = whole.mid(from, to - from);
		from = to + 1;
		if (part.isEmpty()) {
			continue;
		}
		// Appended in place: the joined name grows by its parts without being copied each time.
		if (accumulating) {
			accumulated += QLatin1Char('/');
		}
		accumulated += part.toString().toLower();
		accumulating = true;
		// The joined name only grows while nothing matches: once it is longer than every name
		// here, the rest of the path cannot lead anywhere.
		if (accumulated.size() > children.longest()) {
			break;
		}
		if (Channel *child = children.find(accumulated)) {
			match.channel = child;
			match.found = true;
			accumulated.clear();
			accumulating = false;
			children = ChildNames(child);
		}
	}
	return match;
}
