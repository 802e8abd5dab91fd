#include "data/serverurl.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
QString decoded(const QString &part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

QString encoded(const QString &part) {
    return QString::fromUtf8(QUrl::toPercentEncoding(part));
}

QString userPart(const ServerUrl &u, bool withPassword) {
    if (u.user.isEmpty())
        return QString();
    QString s = encoded(u.user);
    if (withPassword && !u.password.isEmpty())
        s += QLatin1Char(':') + encoded(u.password);
    return s + QLatin1Char('@');
}

QString build(const ServerUrl &u, bool withPassword) {
    return QStringLiteral("postgresql://%1%2:%3/%4")
        .arg(userPart(u, withPassword), encoded(u.host), QString::number(u.port), encoded(u.database));
}
} // namespace

bool ServerUrl::looksLikeUrl(const QString &text) {
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<ServerUrl> ServerUrl::parse(const QString &text) {
    // scheme://[user[:password]@]host[:port]/dbname; the password may hold any
    // character but "@" and "/" unencoded.
    static const QRegularExpression re(QStringLiteral("^postgres(?:ql)?://(?:([^:@/]*)(?::([^@/]*))?@)?"
                                                      "([^:/@]+)(?::(\\d{1,5}))?/([^/?#]+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    ServerUrl u;
    u.user = decoded(m.captured(1));
    u.password = decoded(m.captured(2));
    u.host = decoded(m.captured(3));
    if (!m.captured(4).isEmpty())
        u.port = m.captured(4).toInt();
    u.database = decoded(m.captured(5));
    if (u.host.isEmpty() || u.database.isEmpty() || u.port < 1 || u.port > 65535)
        return std::nullopt;
    return u;
}

ServerUrl ServerUrl::withDatabase(const QString &name) const {
    ServerUrl u = *this;
    u.database = name;
    return u;
}

QString ServerUrl::shown() const {
    return build(*this, false);
}

QString ServerUrl::full() const {
    return build(*this, true);
}
