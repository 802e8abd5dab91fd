/*
 * Splits a PostgreSQL connection address into its parts and puts it together again. parse() cuts
 * the text from the outside in: query, path, user part, then host and port. It decodes a piece
 * only after cutting it out, so an encoded separator can stand inside a part, and query parameters
 * are applied last. build() goes the other way, percent-encoding as it joins; shown() and full()
 * differ only in whether they ask it for the password.
 */
#include "data/serverurl.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
QString encoded(const QString &part, const QByteArray &keep = {}) {
    return QString::fromUtf8(QUrl::toPercentEncoding(part, keep));
}

// Percent-decoding as libpq does it: "%" must lead two hexadecimal digits.
std::optional<QString> decoded(const QString &part) {
    // Checked beforehand because QUrl's decoder returns plain text and reports no fault: "a%2" and
    // "50%x1" give nothing here, while "%25" gives "%".
    for (qsizetype i = part.indexOf(QLatin1Char('%')); i >= 0; i = part.indexOf(QLatin1Char('%'), i + 1)) {
        if (i + 2 >= part.size() || !isxdigit(part[i + 1].toLatin1()) || !isxdigit(part[i + 2].toLatin1()))
            return std::nullopt;
    }
    return QUrl::fromPercentEncoding(part.toUtf8());
}

QString userPart(const ServerUrl &u, bool withPassword) {
    // The "@" appears only when something stands before it. A URL with a password but no user
    // gives ":pw@" in the full form and nothing at all when the password is left out.
    if (u.user.isEmpty() && (!withPassword || u.password.isEmpty()))
        return QString();
    QString s = encoded(u.user);
    if (withPassword && !u.password.isEmpty())
        s += QLatin1Char(':') + encoded(u.password);
    return s + QLatin1Char('@');
}

QString hostPart(const QString &host) {
    // A colon means an IPv6 address, which needs brackets to keep its colons apart from the
    // port's. A socket directory may contain a colon too, so a leading "/" goes to the encoder
    // instead: "/tmp" becomes "%2Ftmp".
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('/')))
        return QLatin1Char('[') + host + QLatin1Char(']');
    return encoded(host);
}

QString build(const ServerUrl &u, bool withPassword) {
    // One arg() call with four texts replaces all places in a single pass. Chained calls would
    // take a "%20" inside an already encoded part for a placeholder. The port is written even when
    // it is the default.
    QString s = QStringLiteral("postgresql://%1%2:%3/%4")
                    .arg(userPart(u, withPassword), hostPart(u.host), QString::number(u.port), encoded(u.database));
    QStringList query;
    // Names are joined as they are; parse() lets through only lower-case letters and "_", so those
    // it stored need no encoding.
    for (const auto &[name, value] : u.options)
        query << name + QLatin1Char('=') + encoded(value);
    if (!query.isEmpty())
        s += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return s;
}

std::optional<int> portOf(const QString &text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    // toInt() accepts a leading "+", so that form is refused separately; 0 and 65536 fall outside
    // the range.
    if (!ok || port < 1 || port > 65535 || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return port;
}
} // namespace

bool ServerUrl::looksLikeUrl(const QString &text) {
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<ServerUrl> ServerUrl::parse(const QString &text, QString *problem) {
    auto wrong = [problem](const QString &why) -> std::optional<ServerUrl> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QString rest = text.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^postgres(?:ql)?://"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = scheme.match(rest);
    if (!m.hasMatch())
        return wrong(QStringLiteral("地址应以 postgresql:// 开头"));
    rest = rest.mid(m.capturedLength());

    ServerUrl u;
    // The query, then the database, then user and host: "?" and "/" end the
    // parts before them, and a password may hold an unencoded "@" (the host
    // never does), so the user part ends at the last "@".
    QString query;
    // Traced on ann:p@ss@db:5433/wages?sslmode=require: the query goes first, then the path
    // "wages", and the last "@" leaves "ann:p@ss" and "db:5433". A "?" or "/" within a password
    // therefore has to be percent-encoded.
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    QString path;
    bool hasPath = false;
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        path = rest.mid(slash + 1);
        rest = rest.left(slash);
        hasPath = true;
    }
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        // The first colon ends the user name, so a password may hold further colons, but a colon
        // in the user name must be written %3A.
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        const auto user = decoded(colon >= 0 ? userInfo.left(colon) : userInfo);
        const auto password = decoded(colon >= 0 ? userInfo.mid(colon + 1) : QString());
        if (!user)
            return wrong(QStringLiteral("用户名中的 % 后面应是两位十六进制数"));
        if (!password)
            return wrong(QStringLiteral("密码中的 % 后面应是两位十六进制数（密码中的 % 写作 %25）"));
        u.user = *user;
        u.password = *password;
    }
    // The host: [IPv6], a name or address, or a percent-encoded socket directory.
    QString hostText = rest, portText;
    const bool bracketed = rest.startsWith(QLatin1Char('['));
    if (bracketed) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return wrong(QStringLiteral("主机地址 %1 缺少右方括号 ]").arg(rest));
        // For "[::1]:5432" the bracket closes at index 4, which gives the host "::1" and leaves
        // ":5432". With nothing after the bracket portText stays empty and the default port is
        // kept.
        hostText = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return wrong(QStringLiteral("主机地址 %1 的 ] 后面只能是 :端口").arg(rest));
        portText = after.mid(1);
        if (after.startsWith(QLatin1Char(':')) && portText.isEmpty())
            return wrong(QStringLiteral("冒号后面缺少端口号"));
    } else if (const qsizetype colon = rest.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        // Splitting at the last colon leaves any earlier one in hostText, where the check below
        // recognises an IPv6 address without brackets: "::1" splits into ":" and "1".
        hostText = rest.left(colon);
        portText = rest.mid(colon + 1);
        if (portText.isEmpty())
            return wrong(QStringLiteral("冒号后面缺少端口号"));
    }
    // Tested before the colon check, because "a:1,b:2" leaves "a:1,b" here and would otherwise be
    // reported as an IPv6 address.
    if (hostText.contains(QLatin1Char(',')))
        return wrong(QStringLiteral("地址中有多个主机（%1），本程序只连接一个服务器").arg(hostText));
    if (!bracketed && hostText.contains(QLatin1Char(':')))
        return wrong(QStringLiteral("IPv6 地址 %1 应写在方括号中，如 [::1]:5432").arg(hostText));
    const auto host = decoded(hostText);
    if (!host)
        return wrong(QStringLiteral("主机名中的 % 后面应是两位十六进制数"));
    u.host = *host;
    if (!portText.isEmpty()) {
        const auto port = portOf(portText);
        if (!port)
            return wrong(QStringLiteral("端口“%1”不是 1 到 65535 之间的数字").arg(portText));
        u.port = *port;
    }
    if (hasPath) {
        const auto database = decoded(path);
        if (!database)
            return wrong(QStringLiteral("数据库名中的 % 后面应是两位十六进制数"));
        u.database = *database;
    }
    // name=value pairs: the parts above may come here too, and win.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // Catches both a pair without "=" and one with an empty name. The message quotes only what
        // precedes the first "=".
        if (eq <= 0)
            return wrong(QStringLiteral("参数“%1”应写作 名称=值").arg(pair.section(QLatin1Char('='), 0, 0)));
        const QString name = pair.left(eq);
        static const QRegularExpression plain(QStringLiteral("^[a-z_]+$"));
        if (!plain.match(name).hasMatch())
            return wrong(QStringLiteral("参数名“%1”不对").arg(name));
        // Decoded after the splits at "&" and "=", so a value may contain either: "&" as %26, and
        // "=" even unencoded, since only the first one separates.
        const auto value = decoded(pair.mid(eq + 1));
        if (!value)
            return wrong(QStringLiteral("参数 %1 的值中的 % 后面应是两位十六进制数").arg(name));
        // Assignment overwrites, so of two host parameters the later one counts. Parameters
        // without a field of their own are appended, and repeats of those are all kept.
        if (name == QLatin1String("host")) {
            u.host = *value;
        } else if (name == QLatin1String("port")) {
            const auto port = portOf(*value);
            if (!port)
                return wrong(QStringLiteral("端口“%1”不是 1 到 65535 之间的数字").arg(*value));
            u.port = *port;
        } else if (name == QLatin1String("dbname")) {
            u.database = *value;
        } else if (name == QLatin1String("user")) {
            u.user = *value;
        } else if (name == QLatin1String("password")) {
            u.password = *value;
        } else {
            // Handed to the connection as it is; a ";" would end the option there.
            if (value->contains(QLatin1Char(';')) || value->contains(QLatin1Char(' ')) ||
                value->contains(QLatin1Char('\'')) || value->contains(QLatin1Char('\\')))
                return wrong(QStringLiteral("参数 %1 的值不能含有空格、分号、引号或反斜杠").arg(name));
            u.options.append({name, *value});
        }
    }
    // As libpq: without a database name the user's name is taken.
    if (u.database.isEmpty())
        u.database = u.user;
    if (u.database.isEmpty())
        return wrong(QStringLiteral("缺少数据库名（地址最后的 /数据库名）"));
    // Checked again on the final value, since a comma can also arrive as %2C or through ?host=,
    // both of which pass the earlier test.
    if (u.host.contains(QLatin1Char(',')))
        return wrong(QStringLiteral("地址中有多个主机（%1），本程序只连接一个服务器").arg(u.host));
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

QString ServerUrl::shownHost() const {
    return host.isEmpty() ? QStringLiteral("本机") : host;
}
