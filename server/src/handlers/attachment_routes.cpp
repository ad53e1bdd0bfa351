// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/text.h"
#include "handlers/routes.h"
#include "http/api_server.h"
#include "store/access.h"
#include "store/tasks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace orvel::server {
namespace {

// The user's file name is kept only as a label: the last path part, no control characters and
// nothing that reorders the text (so "gpj.exe" cannot show as "exe.jpg"), at most 255 bytes.
std::string cleanFileName(std::string_view raw)
{
    // Both separators count, whatever system the client runs on: "C:\docs\a.pdf" and "docs/a.pdf"
    // both become "a.pdf".
    auto slash = raw.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        raw = raw.substr(slash + 1);
    }
    std::string out = trim(withoutBidiControls(cleanLine(raw)));
    if (out.size() > 255) {
        // Cut at a character boundary.
        std::size_t cut = 255;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character fills
        // bytes 254 to 256, byte 255 is such a byte, cut moves back to 254 and the whole character
        // is dropped.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
    }
    if (out.empty() || out == "." || out == "..") {
        return "file";
    }
    return out;
}

// Clients send every file as application/octet-stream, so the name decides.
std::string contentTypeFor(std::string_view name)
{
    // The count must match the rows. Too small a number does not compile; too large a one leaves
    // an empty pair that would match an empty extension.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> types = {{
        {"png", "image/png"},       {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},       {"webp", "image/webp"},      {"svg", "image/svg+xml"},
        {"heic", "image/heic"},     {"pdf", "application/pdf"},  {"txt", "text/plain"},
        {"md", "text/markdown"},    {"csv", "text/csv"},         {"json", "application/json"},
        {"ics", "text/calendar"},   {"zip", "application/zip"},  {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"odt", "application/vnd.oasis.opendocument.text"},
        {"mp3", "audio/mpeg"},      {"mp4", "video/mp4"},        {"html", "text/html"},
    }};
    auto dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        // The text after the last dot decides, in lower case: "photo.old.JPG" is looked up as
        // "jpg" and gives image/jpeg.
        std::string ext = toLower(name.substr(dot + 1));
        for (const auto &[e, type] : types) {
            if (e == ext) {
                return std::string(type);
            }
        }
    }
    return "application/octet-stream";
}

// RFC 6266: a plain ASCII fallback and the exact name percent-encoded.
std::string contentDisposition(const std::string &name)
{
    std::string ascii;
    std::string encoded;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        // A quote or backslash would end or escape the quoted string, so both become "_". The loop
        // works on bytes: "é.txt" gives "__.txt" here and "%C3%A9.txt" in the encoded form.
        // Control characters are not replaced, so the name must have passed cleanFileName().
        ascii += (u < 0x80 && c != '"' && c != '\\') ? c : '_';
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_') {
            encoded += c;
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", u);
            encoded += buf;
        }
    }
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

struct AttachmentRow {
    std::int64_t taskId = 0;
    std::string name;
    std::string contentType;
    std::string storageName;
};

// No access check happens here; callers must check the returned taskId before they use the row.
std::optional<AttachmentRow> findAttachment(Connection &db, std::int64_t id)
{
    Query q = db.query("SELECT todo_id, name, content_type, storage_name FROM attachments WHERE id = ?1", id);
    if (!q.step()) {
        return std::nullopt;
    }
    return AttachmentRow{q.integer(0), q.text(1), q.text(2), q.text(3)};
}

void upload(Call &call, const httplib::ContentReader &reader)
{
    auto &db = call.db();
    const std::int64_t taskId = call.pathId();
    // Access is checked before the body is read, so a caller without write access does not get a
    // file written to disk.
    requireWrite(taskAccess(db, call.user(), taskId));
    if (!call.req.is_multipart_form_data()) {
        throw ValidationError("file", "Send the file as the multipart field \"file\".");
    }
    const std::int64_t limit = call.ctx.settings().maxUploadBytes;
    // Only now, with the caller known, is the body read: the file part goes straight to a
    // temporary file in the data folder.
    GuardedServer::readBodyByRate();
    std::optional<AttachmentFiles::Incoming> incoming;
    std::string rawName;
    bool inFile = false;
    bool tooLarge = false;
    std::string writeError;
    const bool complete = reader(
        [&](const httplib::MultipartFormData &part) {
            // The first part named "file" is taken. Other fields, and a second "file", leave
            // inFile false and their data is skipped.
            inFile = part.name == "file" && !incoming;
            if (inFile) {
                rawName = part.filename;
                incoming.emplace(call.ctx.files());
            }
            return true;
        },
        [&](const char *data, std::size_t size) {
            if (!inFile) {
                return true;
            }
            // Tested before the write, so the temporary file does not grow past the limit. With a
            // limit of 100 and 90 bytes stored, a piece of 10 is accepted and one of 11 is
            // refused.
            if (incoming->size() + static_cast<std::int64_t>(size) > limit) {
                tooLarge = true;
                return false;
            }
            try {
                incoming->write(std::string_view(data, size));
            } catch (const std::exception &e) {
                // The exception is held back as text so that it does not pass through the HTTP
                // library's reader; it is thrown again once the reader has returned.
                writeError = e.what();
                return false;
            }
            return true;
        });
    // A callback that returns false also makes the reader report failure. The two specific causes
    // are therefore tested before complete, or they would be answered as a cut-off upload.
    if (tooLarge) {
        throw HttpError(413, "The file is larger than " + sizeLabel(limit) + ".");
    }
    if (!writeError.empty()) {
        throw std::runtime_error(writeError);
    }
    if (!complete) {
        throw HttpError(400, "The upload was cut off or is not valid multipart data.");
    }
    if (!incoming) {
        throw ValidationError("file", "Send the file as the multipart field \"file\".");
    }
    const std::string name = cleanFileName(rawName);
    const std::string type = contentTypeFor(name);
    const auto size = incoming->size();

    // The row needs the storage name, so the file is kept before the insert. From here on, a
    // failure has to remove it by hand.
    std::string storageName = incoming->keep();
    std::int64_t id = 0;
    try {
        Transaction tx(db);
        db.query("INSERT INTO attachments (todo_id, name, size_bytes, content_type, storage_name, created_at) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                 taskId, name, size, type, storageName, call.now)
            .run();
        id = db.lastInsertId();
        db.query("UPDATE todos SET updated_at = ?2 WHERE id = ?1", taskId, call.now).run();
        tx.commit();
    } catch (...) {
        // The Transaction has already been destroyed and rolled back when this handler runs, so no
        // row is left pointing to the removed file. A failed COMMIT ends up here too.
        call.ctx.files().remove(storageName);
        throw;
    }
    call.reply(201, attachmentJson(id, name, size, type, call.ctx.baseUrl()));
}

void removeAttachment(Call &call)
{
    auto &db = call.db();
    const std::int64_t id = call.pathId();
    auto row = findAttachment(db, id);
    if (!row) {
        throw HttpError::notFound();
    }
    requireWrite(taskAccess(db, call.user(), row->taskId));
    Transaction tx(db);
    db.query("DELETE FROM attachments WHERE id = ?1", id).run();
    tx.commit();
    // The file goes after the commit. If the delete fails, row and file both remain; the other
    // order could leave a row without its file.
    call.ctx.files().remove(row->storageName);
    call.noContent();
}

void download(Call &call)
{
    auto &db = call.db();
    const std::int64_t id = call.pathId();
    auto row = findAttachment(db, id);
    if (!row) {
        throw HttpError::notFound();
    }
    requireVisible(taskAccess(db, call.user(), row->taskId));
    // Sent in pieces straight from the file, so a large file never sits in memory.
    const int fd = call.ctx.files().open(row->storageName);
    struct stat info {};
    // The size is read from the open descriptor, so it belongs to the very file being sent. A row
    // whose file cannot be opened gives 410, while an unknown id gave 404 above.
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw HttpError(410, "The file is no longer stored on the server.");
    }
    call.res.status = 200;
    call.res.set_header("Content-Disposition", contentDisposition(row->name));
    // Uploads may be HTML or SVG, which can carry scripts. These headers, with the attachment
    // disposition, tell the browser to keep the declared type and to run nothing from the file.
    call.res.set_header("X-Content-Type-Options", "nosniff");
    call.res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    // From here the provider owns fd, and the last callback closes it whether or not the transfer
    // succeeded.
    call.res.set_content_provider(
        static_cast<std::size_t>(info.st_size), row->contentType,
        [fd](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            char buf[64 * 1024];
            // The library calls again with a new offset until the size is reached: 150000 bytes go
            // out as 65536, 65536 and 18928. If the file has become shorter, pread() returns 0 and
            // the false result stops the transfer.
            const ssize_t n = ::pread(fd, buf, std::min(length, sizeof buf), static_cast<off_t>(offset));
            return n > 0 && sink.write(buf, static_cast<std::size_t>(n));
        },
        [fd](bool) { ::close(fd); });
}

} // namespace

void addAttachmentRoutes(ApiServer &api)
{
    // Registered through upload() because this handler takes a content reader and pulls the body
    // itself; the other two need just the Call.
    api.upload(R"(/api/todos/(\d+)/attachments/)", upload);
    api.del(R"(/api/attachments/(\d+)/)", removeAttachment);
    api.get(R"(/api/attachments/(\d+)/download/)", download);
}

} // namespace orvel::server
