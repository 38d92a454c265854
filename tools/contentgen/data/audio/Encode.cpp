/*
 * Turns float sample buffers into complete Ogg Vorbis or MP3 streams held in a string, and derives
 * a repeatable stream number from a name. Both encoders follow the same path: set up the library,
 * feed the samples in chunks, append whatever bytes come out, flush the tail, then release the
 * state. Output is appended to the caller's string, so it should start empty, which the MP3 path
 * relies on when it rewrites the first frame. Library failures that are checked are logged and
 * reported as false.
 */
#include "data/audio/Encode.h"
#include "data/DataUtil.h"
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>
#include <mutex>

namespace contentgen::audio {

int serialFor(const std::string& name) {
    uint32_t h = 2166136261u;
    // Unsigned bytes matter: a signed char above 0x7F would sign-extend and change the upper hash
    // bits.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // Clearing the top bit keeps the result non-negative as an int. An empty name gives the masked
    // start value, 18652613.
    return static_cast<int>(h & 0x7FFFFFFF);
}

// A non-null `stereo` wins; otherwise `mono` must be non-null. A refused set-up leaves `out`
// untouched.
bool encodeOgg(const Stereo* stereo, const Mono* mono, int serial, float quality, std::string& out) {
    const int channels = stereo ? 2 : 1;
    const size_t n = stereo ? stereo->size() : mono->size();
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        data::logLine("vorbis encoder refused its settings");
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    ogg_page og;
    ogg_packet op, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &op, &hc, &hcode);
    // Decoders need these three headers first and in this order. They are flushed before any
    // audio, because Vorbis audio must begin on a fresh Ogg page.
    ogg_stream_packetin(&os, &op);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    // The page points into memory owned by the stream, so its bytes are copied before the next Ogg
    // call can replace them.
    auto emit = [&](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
    };
    while (ogg_stream_flush(&os, &og)) emit(og);

    // Encodes each block that is ready. Packets pass through the bitrate layer, hence the null
    // packet argument, and pages are written only once full.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) emit(og);
            }
        }
    };
    const size_t chunk = 4096;
    for (size_t pos = 0; pos < n; pos += chunk) {
        size_t len = std::min(chunk, n - pos);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(len));
        for (size_t i = 0; i < len; ++i) {
            if (stereo) {
                buf[0][i] = stereo->l[pos + i];
                buf[1][i] = stereo->r[pos + i];
            } else
                buf[0][i] = (*mono)[pos + i];
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(len));
        drain();
    }
    // Zero samples signals the end of input. The drain after it yields the last packets, and the
    // flush writes the final, partly filled page.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) emit(og);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

bool encodeMp3(const Stereo& s, int kbps, std::string& out) {
    // LAME fills some shared tables on its first set-up; keep set-ups apart.
    static std::mutex setupLock;
    lame_t gf = nullptr;
    {
        // Held for set-up only; encoding below works on this call's own handle, so several tracks
        // can encode in parallel.
        std::lock_guard<std::mutex> lock(setupLock);
        gf = lame_init();
        if (!gf) {
            data::logLine("lame_init failed");
            return false;
        }
        lame_set_in_samplerate(gf, kRate);
        lame_set_out_samplerate(gf, kRate);
        lame_set_num_channels(gf, 2);
        lame_set_mode(gf, JOINT_STEREO);
        lame_set_brate(gf, kbps);
        lame_set_VBR(gf, vbr_off);
        lame_set_quality(gf, 5);
        lame_set_bWriteVbrTag(gf, 1);
        // No ID3 tag may precede the audio, since the tag frame is later written over the bytes at
        // offset 0.
        lame_set_write_id3tag_automatic(gf, 0);
        if (lame_init_params(gf) < 0) {
            lame_close(gf);
            data::logLine("lame refused its settings");
            return false;
        }
    }
    const int chunk = 8192;
    // LAME's worst-case size for a chunk: 1.25 x 8192 + 7200 = 17440 bytes.
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * chunk + 7200));
    for (size_t pos = 0; pos < s.size(); pos += chunk) {
        int len = static_cast<int>(std::min<size_t>(chunk, s.size() - pos));
        int r = lame_encode_buffer_ieee_float(gf, s.l.data() + pos, s.r.data() + pos, len, buf.data(),
                                              static_cast<int>(buf.size()));
        // Frames from earlier chunks stay in `out` on failure, so the caller must discard it when
        // false comes back.
        if (r < 0) {
            lame_close(gf);
            data::logLine("lame encode failed (%d)", r);
            return false;
        }
        out.append(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(r));
    }
    int r = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (r < 0) {
        lame_close(gf);
        data::logLine("lame flush failed (%d)", r);
        return false;
    }
    out.append(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(r));
    // The first frame was reserved for the tag; fill it in now that the
    // stream's length, delay and padding are known.
    size_t tagLen = lame_get_lametag_frame(gf, buf.data(), buf.size());
    // Replaces equal lengths, so the audio after the tag does not move.
    if (tagLen > 0 && tagLen <= out.size()) out.replace(0, tagLen, reinterpret_cast<char*>(buf.data()), tagLen);
    lame_close(gf);
    return true;
}

} // namespace contentgen::audio
