/*
 * Builds the table of tensor names and shapes that a configuration implies. Small helpers append
 * the entries for one kind of layer, and the calls go through the encoder, the mask decoder and
 * the deep-filter decoder in turn. Convolution shapes put the output channels first and the kernel
 * in the middle.
 */
#include "SpeechEnhancement/DeepFilterNet3Weights.h"

namespace SpeechEnhancement {

// A single layer carries no index: one layer gives "enc.emb_gru.gru", while two give
// "erb_dec.emb_gru.gru.layers.0" and "erb_dec.emb_gru.gru.layers.1". Going from one layer to two
// therefore renames the first layer's tensors as well.
std::string deepFilterNet3GruPrefix(const std::string& block, std::int64_t layers,
                                    std::int64_t index) {
    return layers == 1 ? block + ".gru" : block + ".gru.layers." + std::to_string(index);
}

std::vector<DeepFilterNet3WeightSpec> deepFilterNet3Weights(const DeepFilterNet3Config& config) {
    const std::int64_t c = config.convCh;
    const std::int64_t e = config.erbBands;
    const std::int64_t d = config.dfBins;
    const std::int64_t h = config.embHidden;
    const std::int64_t dfH = config.dfHidden;
    const std::int64_t groups = config.linGroups;
    const std::int64_t embedding = e / 4 * c;  // the encoder's joined width (512)
    const std::int64_t taps = 2 * config.dfOrder;

    std::vector<DeepFilterNet3WeightSpec> table;
    const auto add = [&](std::string name, std::vector<std::int64_t> shape) {
        table.push_back({std::move(name), std::move(shape)});
    };
    const auto separable = [&](const std::string& prefix, const char* depthwise) {
        add(prefix + depthwise, {c, 1, 3, 1});
        add(prefix + ".pw.weight", {c, 1, 1, c});
        add(prefix + ".pw.bias", {c});
    };
    // Each group joins its share of the inputs to its share of the outputs: 512 to 256 in 16
    // groups gives {16, 32, 16}. The count has to divide both widths, since integer division drops
    // a remainder silently.
    const auto grouped = [&](std::string name, std::int64_t in, std::int64_t out,
                             std::int64_t count) {
        add(std::move(name), {count, in / count, out / count});
    };
    const auto recurrent = [&](const std::string& block, std::int64_t layers, std::int64_t input,
                               std::int64_t hidden) {
        for (std::int64_t i = 0; i < layers; ++i) {
            const std::string prefix = deepFilterNet3GruPrefix(block, layers, i);
            // Only the first layer sees the block's input width; later ones take the hidden state
            // of the layer before. The factor 3 stacks the GRU's two gates and its candidate
            // state, so 256 hidden units make 768 rows.
            add(prefix + ".Wx", {3 * hidden, i == 0 ? input : hidden});
            add(prefix + ".Wh", {3 * hidden, hidden});
            add(prefix + ".b", {3 * hidden});
            add(prefix + ".bhn", {hidden});
        }
    };

    add("enc.erb_conv0.conv.weight", {c, 3, 3, 1});
    add("enc.erb_conv0.conv.bias", {c});
    for (const char* layer : {"enc.erb_conv1", "enc.erb_conv2", "enc.erb_conv3"})
        separable(layer, ".dw.weight");
    add("enc.df_conv0.conv.weight", {c, 3, 3, 1});
    add("enc.df_conv0.pw.weight", {c, 1, 1, c});
    add("enc.df_conv0.pw.bias", {c});
    separable("enc.df_conv1", ".dw.weight");
    // By default 96 / 2 * 64 = 3072 inputs go to 512 outputs in 32 groups, giving {32, 96, 16}.
    grouped("enc.df_fc_emb.weight", d / 2 * c, embedding, config.encLinGroups);

    grouped("enc.emb_gru.linear_in.weight", embedding, h, groups);
    recurrent("enc.emb_gru", config.encGruLayers, h, h);
    grouped("enc.emb_gru.linear_out.weight", h, embedding, groups);

    grouped("erb_dec.emb_gru.linear_in.weight", embedding, h, groups);
    recurrent("erb_dec.emb_gru", config.erbDecGruLayers, h, h);
    grouped("erb_dec.emb_gru.linear_out.weight", h, embedding, groups);

    const auto pathway = [&](const std::string& prefix) {
        add(prefix + ".dw.weight", {c, 1, 1, 1});
        add(prefix + ".dw.bias", {c});
    };
    pathway("erb_dec.conv3p");
    separable("erb_dec.convt3", ".dw.weight");
    pathway("erb_dec.conv2p");
    separable("erb_dec.convt2", ".dwt.weight");
    pathway("erb_dec.conv1p");
    separable("erb_dec.convt1", ".dwt.weight");
    pathway("erb_dec.conv0p");
    add("erb_dec.conv0_out.conv.weight", {1, 1, 3, c});
    add("erb_dec.conv0_out.conv.bias", {1});

    add("df_dec.df_convp.conv.weight",
        {taps, 5, 1, c / 2});  // five frames, like the 4-frame padding
    add("df_dec.df_convp.pw.weight", {taps, 1, 1, taps});
    add("df_dec.df_convp.pw.bias", {taps});
    grouped("df_dec.df_gru.linear_in.weight", embedding, dfH, config.dfGruInGroups);
    recurrent("df_dec.df_gru", config.dfGruLayers, dfH, dfH);
    grouped("df_dec.df_skip.weight", embedding, dfH, groups);
    // Each bin gets two values per filter order, so 96 bins * 10 = 960 outputs, and the default
    // shape is {16, 16, 60}.
    grouped("df_dec.df_out.weight", dfH, d * taps, groups);
    return table;
}

}  // namespace SpeechEnhancement
