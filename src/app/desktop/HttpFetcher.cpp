// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/HttpFetcher.h"

#include "app/desktop/NetworkWatch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace {

constexpr int kMostRedirects = 3;

// What the network did wrong, as opposed to the server (TLS, redirects, the
// protocol): asked again as soon as the network may be back.
bool NetworkFault(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return true;
    default:
      return false;
  }
}

}  // namespace

class THttpFetcher::Reply final : public online::Fetch {
 public:
  Reply(QNetworkReply* reply, std::size_t max_bytes, Done done)
      : reply_(reply), max_bytes_(max_bytes), done_(std::move(done)) {
    QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { Read(); });
    QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { Finished(); });
  }

  ~Reply() override { Let(); }

 private:
  void Read() {
    if (done_ == nullptr || reply_.isNull()) return;
    body_ += reply_->readAll().toStdString();
    if (max_bytes_ != 0 && body_.size() > max_bytes_) {
      online::Response response;
      response.outcome = online::Response::Outcome::kTooLarge;
      Deliver(std::move(response));
    }
  }

  void Finished() {
    if (done_ == nullptr) return;
    Read();
    if (done_ == nullptr) return;
    online::Response response;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && reply_->error() != QNetworkReply::OperationCanceledError) {
      response.outcome = online::Response::Outcome::kAnswered;
      response.status = status.toInt();
      response.body = std::move(body_);
      bool number = false;
      const int seconds = reply_->rawHeader("Retry-After").trimmed().toInt(&number);
      if (number && seconds >= 0) response.retry_after = seconds;
    } else {
      response.outcome = online::Response::Outcome::kFailed;
      response.error = reply_->errorString().left(300).toStdString();
      if (!NetworkFault(reply_->error())) response.failure = online::Response::Failure::kServer;
    }
    Deliver(std::move(response));
  }

  // The callback may drop this fetch: it runs last, from a moved-out copy,
  // and the reply outlives it until the event loop deletes it.
  void Deliver(online::Response response) {
    Done done = std::move(done_);
    done_ = nullptr;
    Let();
    done(std::move(response));
  }

  // No more signals to us, the transfer stopped, the reply deleted by the
  // event loop (never inside one of its own signals).
  void Let() {
    QNetworkReply* reply = reply_.data();
    reply_ = nullptr;
    if (reply == nullptr) return;
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    reply->deleteLater();
  }

  // Guarded: the manager deletes its replies when it goes.
  QPointer<QNetworkReply> reply_;
  std::size_t max_bytes_;
  Done done_;
  std::string body_;
};

THttpFetcher::THttpFetcher() : manager_(std::make_unique<QNetworkAccessManager>()) {
  manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

THttpFetcher::~THttpFetcher() = default;

std::unique_ptr<online::Fetch> THttpFetcher::Get(const online::Request& request, Done done) {
  QNetworkRequest q(QUrl(QString::fromStdString(request.url), QUrl::StrictMode));
  q.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(request.user_agent));
  if (!request.accept.empty()) q.setRawHeader("Accept", QByteArray::fromStdString(request.accept));
  q.setMaximumRedirectsAllowed(kMostRedirects);
  return std::make_unique<Reply>(manager_->get(q), request.max_bytes, std::move(done));
}

void THttpFetcher::WatchNetwork(std::function<void()> back) {
  watch_.reset();
  if (back) watch_ = std::make_unique<TNetworkWatch>(std::move(back));
}
