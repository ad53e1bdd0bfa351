// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/text.h"
#include "handlers/routes.h"
#include "http/api_server.h"
#include "store/access.h"
#include "store/tasks.h"

#include <array>
#include <cstdio>

namespace orvel::server {
namespace {

// The user's file name is kept only as a label: the last path part, no control characters,
// at most 255 bytes.
std::string cleanFileName(std::string_view raw)
{
    auto slash = raw.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        raw = raw.substr(slash + 1);
    }
    std::string out;
    for (char c : raw) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) {
            out += c;
        }
    }
    out = trim(out);
    if (out.size() > 255) {
        // Cut at a character boundary.
        std::size_t cut = 255;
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

std::optional<AttachmentRow> findAttachment(Connection &db, std::int64_t id)
{
    Query q = db.query("SELECT todo_id, name, content_type, storage_name FROM attachments WHERE id = ?1", id);
    if (!q.step()) {
        return std::nullopt;
    }
    return AttachmentRow{q.integer(0), q.text(1), q.text(2), q.text(3)};
}

void upload(Call &call)
{
    auto &db = call.db();
    const std::int64_t taskId = call.pathId();
    requireWrite(taskAccess(db, call.user(), taskId));
    if (!call.req.is_multipart_form_data() || !call.req.has_file("file")) {
        throw ValidationError("file", "Send the file as the multipart field \"file\".");
    }
    const auto file = call.req.get_file_value("file");
    if (static_cast<std::int64_t>(file.content.size()) > call.ctx.settings().maxUploadBytes) {
        throw HttpError(413, "The file is larger than " + sizeLabel(call.ctx.settings().maxUploadBytes) + ".");
    }
    const std::string name = cleanFileName(file.filename);
    const std::string type = contentTypeFor(name);
    const auto size = static_cast<std::int64_t>(file.content.size());

    std::string storageName = call.ctx.files().store(file.content);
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
    auto bytes = call.ctx.files().read(row->storageName);
    if (!bytes) {
        throw HttpError(410, "The file is no longer stored on the server.");
    }
    call.res.status = 200;
    call.res.set_header("Content-Disposition", contentDisposition(row->name));
    call.res.set_header("X-Content-Type-Options", "nosniff");
    call.res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    call.res.set_content(std::move(*bytes), row->contentType.c_str());
}

} // namespace

void addAttachmentRoutes(ApiServer &api)
{
    api.post(R"(/api/todos/(\d+)/attachments/)", upload);
    api.del(R"(/api/attachments/(\d+)/)", removeAttachment);
    api.get(R"(/api/attachments/(\d+)/download/)", download);
}

} // namespace orvel::server
