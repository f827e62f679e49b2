#include "MLXCommon/PyTorchCheckpoint.h"
#include "MLXCommon/TarMembers.h"
#include "MLXCommon/testing/CheckpointFixtures.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace MLXCommon {
namespace {

using testing::PickleBytes;
using testing::TemporaryFolder;
using Kind = CheckpointError::Kind;

// The error a checkpoint of these zip members fails with, checking that its
// sentence names the file.
std::optional<CheckpointError> openFailure(const testing::ZipMembers& members) {
    TemporaryFolder folder;
    const auto path = folder / "pytorch_model.bin";
    testing::writeZip(path, members);
    try {
        PyTorchCheckpoint checkpoint(path);
    } catch (const CheckpointError& error) {
        EXPECT_NE(error.userDescription().find("pytorch_model.bin"), std::string::npos);
        return error;
    }
    return std::nullopt;
}

std::string floats(std::size_t count) {
    return std::string(count * 4, '\0');
}

TEST(PyTorchCheckpoint, ReadsWhatASaveWrites) {
    TemporaryFolder folder;
    const at::Tensor matrix = at::arange(12, at::kFloat).reshape({3, 4});
    const at::Tensor shared = at::arange(10, at::kHalf);
    const std::vector<std::pair<std::string, at::Tensor>> tensors = {
        {"encoder.weight", matrix},
        {"encoder.weight_t", matrix.t()},  // a view with other strides
        {"tail", shared.slice(0, 6)},      // an offset into a shared storage
        {"head", shared.slice(0, 0, 3)},
        {"ids", at::tensor({-3, 7}, at::kLong)},
        {"mask", at::tensor({1, 0, 1}, at::kInt).to(at::kBool)},
        {"scale", at::tensor({1.5f}).to(at::kBFloat16).reshape({})},
        {"empty", at::empty({0, 5}, at::kFloat)},
    };
    testing::writePyTorchCheckpoint(folder / "model.bin", tensors);
    PyTorchCheckpoint checkpoint(folder / "model.bin");
    ASSERT_EQ(checkpoint.records().size(), tensors.size());
    for (std::size_t i = 0; i < tensors.size(); ++i) {
        const auto& [name, expected] = tensors[i];
        const TensorRecord& record = checkpoint.records()[i];
        EXPECT_EQ(record.name, name);
        EXPECT_EQ(record.dtype, expected.scalar_type()) << name;
        EXPECT_EQ(record.shape, expected.sizes().vec()) << name;
        const at::Tensor read = checkpoint.read(name);
        EXPECT_TRUE(read.is_contiguous()) << name;
        EXPECT_TRUE(at::equal(read, expected)) << name;
    }
    EXPECT_THROW(checkpoint.read("missing"), CheckpointError);
}

TEST(PyTorchCheckpoint, FlattensNestedDictsAndSkipsOtherValues) {
    // {"epoch": 3, "state_dict": {"layer": {"w": tensor}, "note": "x",
    //  "lr": 0.1, "none": None, "shape": (1, 2)}, 5: tensor}, in protocol 4
    // with frames, memoize and stack globals, the parameter wrapper, and the
    // dict's attributes set by BUILD.
    TemporaryFolder folder;
    PickleBytes q;
    q.proto(4).op(0x95).raw(std::string(8, '\0')).op('}').op(0x94).mark();
    q.shortText("epoch").integer(3);
    q.shortText("state_dict").op('}').op(0x94).mark();
    q.shortText("layer").op('}').mark().shortText("w");
    q.shortText("torch._utils").shortText("_rebuild_parameter").op(0x93);
    q.mark()
        .tensor("FloatStorage", "0", 4, 0, {2, 2}, {2, 1})
        .op(0x88)
        .emptyOrderedDict()
        .op('t')
        .op('R');
    q.op('u');
    q.shortText("note").shortText("x");
    q.shortText("lr").op('G').raw(std::string("\x3f\xb9\x99\x99\x99\x99\x99\x9a", 8));
    q.shortText("none").op('N');
    q.shortText("shape").integer(1).integer(2).op(0x86);
    q.shortText("list").op(']').integer(1).op('a');
    q.op('u');
    q.integer(5).tensor("FloatStorage", "0", 4, 0, {4}, {1});
    q.op('u').op('}').op('b').op('.');
    const std::string storage = testing::proto::littleEndian(std::vector<float>{1, 2, 3, 4});
    testing::writeZip(folder / "model.bin",
                      testing::checkpointMembers(q.bytes(), {{"0", storage}}));
    PyTorchCheckpoint checkpoint(folder / "model.bin");
    ASSERT_EQ(checkpoint.records().size(), 1u);
    EXPECT_EQ(checkpoint.records()[0].name, "state_dict.layer.w");
    EXPECT_TRUE(at::equal(checkpoint.read("state_dict.layer.w"),
                          at::tensor({1.f, 2.f, 3.f, 4.f}).reshape({2, 2})));
}

struct HostileCase {
    const char* name;
    std::function<testing::ZipMembers()> members;
    Kind expected;
};

testing::ZipMembers withPickle(const PickleBytes& pickle,
                               std::map<std::string, std::string> storages = {{"0", floats(4)}}) {
    return testing::checkpointMembers(pickle.bytes(), storages);
}

// {"w": <the tensor these arguments rebuild>}
PickleBytes oneTensor(const std::string& storageClass, const std::string& key,
                      std::int64_t elements, std::int64_t offset,
                      const std::vector<std::int64_t>& shape,
                      const std::vector<std::int64_t>& strides) {
    PickleBytes p;
    p.proto(2).op('}').text("w").tensor(storageClass, key, elements, offset, shape, strides);
    p.op('s').op('.');
    return p;
}

PickleBytes calling(const std::string& module, const std::string& name) {
    PickleBytes p;
    p.proto(2).op('}').text("w").global(module, name).text("echo hi").op(0x85).op('R');
    p.op('s').op('.');
    return p;
}

const HostileCase hostileCases[] = {
    {"os.system", [] { return withPickle(calling("os", "system")); }, Kind::forbidden},
    {"builtins.eval", [] { return withPickle(calling("builtins", "eval")); }, Kind::forbidden},
    {"another class's reduce",
     [] { return withPickle(calling("torch.nn.modules.linear", "Linear")); }, Kind::forbidden},
    {"stack global of subprocess",
     [] {
         PickleBytes p;
         p.proto(4).op('}').shortText("w").shortText("subprocess").shortText("Popen").op(0x93);
         p.shortText("ls").op(0x85).op('R').op('s').op('.');
         return withPickle(p);
     },
     Kind::forbidden},
    {"a storage class called", [] { return withPickle(calling("torch", "FloatStorage")); },
     Kind::forbidden},
    {"an unknown opcode (INST)",
     [] {
         PickleBytes p;
         p.proto(2).mark().raw("ios\nsystem\n").op('.');
         return withPickle(p);
     },
     Kind::forbidden},
    {"a persistent id that is not storage",
     [] {
         PickleBytes p;
         p.proto(2).op('}').text("w").mark().text("module").text("x").op('t').op('Q').op('s').op(
             '.');
         return withPickle(p);
     },
     Kind::forbidden},
    {"an offset past the storage",
     [] { return withPickle(oneTensor("FloatStorage", "0", 4, 3, {2}, {1})); }, Kind::outOfBounds},
    {"strides past the storage",
     [] {
         return withPickle(oneTensor("FloatStorage", "0", 4, 0, {2, 2}, {3, 1}));
     },
     Kind::outOfBounds},
    {"a storage shorter than declared",
     [] { return withPickle(oneTensor("FloatStorage", "0", 8, 0, {8}, {1})); }, Kind::outOfBounds},
    {"a storage missing from the archive",
     [] { return withPickle(oneTensor("FloatStorage", "1", 4, 0, {4}, {1})); }, Kind::outOfBounds},
    {"a storage key that climbs out",
     [] { return withPickle(oneTensor("FloatStorage", "../../etc/passwd", 4, 0, {4}, {1})); },
     Kind::outOfBounds},
    {"a member path with ../",
     [] {
         auto members = withPickle(oneTensor("FloatStorage", "0", 4, 0, {4}, {1}));
         members.emplace_back("archive/../../evil.sh", "#!/bin/sh\n");
         return members;
     },
     Kind::outOfBounds},
    {"a huge declared storage",
     [] { return withPickle(oneTensor("FloatStorage", "0", std::int64_t{1} << 50, 0, {4}, {1})); },
     Kind::tooLarge},
    {"a huge tensor shape",
     [] {
         return withPickle(
             oneTensor("FloatStorage", "0", 4, 0, {1 << 30, 1 << 30, 1 << 30}, {0, 0, 0}));
     },
     Kind::tooLarge},
    {"a negative size", [] { return withPickle(oneTensor("FloatStorage", "0", 4, 0, {-2}, {1})); },
     Kind::malformed},
    {"a dict that holds itself",
     [] {
         PickleBytes p;
         p.proto(2).op('}').put(0).text("self").get(0).op('s').op('.');
         return withPickle(p);
     },
     Kind::tooLarge},
    {"dicts a hundred deep",
     [] {
         PickleBytes p;
         p.proto(2);
         for (int i = 0; i < 100; ++i) p.op('}').text("d");
         p.op('}');
         for (int i = 0; i < 100; ++i) p.op('s');
         p.op('.');
         return withPickle(p);
     },
     Kind::tooLarge},
    {"a dict fanning out exponentially",
     [] {
         // Each level holds the one below under two keys: 2^30 paths.
         PickleBytes p;
         p.proto(2).op('}').put(0);
         for (int i = 1; i <= 30; ++i) {
             p.op('}').mark().text("a").get(static_cast<std::uint8_t>(i - 1));
             p.text("b")
                 .get(static_cast<std::uint8_t>(i - 1))
                 .op('u')
                 .put(static_cast<std::uint8_t>(i));
         }
         p.op('.');
         return withPickle(p);
     },
     Kind::tooLarge},
    {"a memo entry never stored",
     [] {
         PickleBytes p;
         p.proto(2).op('}').get(7).op('.');
         return withPickle(p);
     },
     Kind::malformed},
    {"a truncated pickle",
     [] {
         const std::string whole = oneTensor("FloatStorage", "0", 4, 0, {4}, {1}).bytes();
         return testing::checkpointMembers(whole.substr(0, whole.size() / 2), {{"0", floats(4)}});
     },
     Kind::truncated},
    {"big-endian data",
     [] {
         auto members = withPickle(oneTensor("FloatStorage", "0", 4, 0, {4}, {1}));
         members[1].second = "big";
         return members;
     },
     Kind::unsupported},
    {"no state dict",
     [] {
         return testing::ZipMembers{{"archive/other", "x"}};
     },
     Kind::malformed},
    {"a pickle that is no dict",
     [] {
         PickleBytes p;
         p.proto(2).integer(5).op('.');
         return withPickle(p);
     },
     Kind::malformed},
};

TEST(PyTorchCheckpoint, RefusesHostileAndDamagedCheckpoints) {
    for (const HostileCase& testCase : hostileCases) {
        SCOPED_TRACE(testCase.name);
        const auto error = openFailure(testCase.members());
        ASSERT_TRUE(error) << "accepted";
        EXPECT_EQ(error->kind(), testCase.expected) << error->what();
    }
}

// A training framework's save: the weights beside its task settings, an
// object of its own class holding an enum.
TEST(PyTorchCheckpoint, TakesAFrameworksSettingsOnlyAsClassesTheCallerNames) {
    TemporaryFolder folder;
    const auto path = folder / "pytorch_model.bin";
    PickleBytes pickle;
    pickle.proto(2).op('}').mark().text("weight");
    pickle.tensor("FloatStorage", "0", 3, 0, {3}, {1});
    pickle.text("settings").global("task", "Settings").op(')').op(0x81);
    pickle.op('}').mark().text("problem").global("task", "Problem").mark().integer(1).op('t');
    pickle.op('R').op('u').op('b');
    pickle.op('u').op('.');
    testing::writeZip(path, testing::checkpointMembers(pickle.bytes(), {{"0", floats(3)}}));

    const auto refused = [&](std::vector<PickledClass> inert) -> std::optional<std::string> {
        try {
            PyTorchCheckpoint checkpoint(path, std::move(inert));
        } catch (const CheckpointError& error) {
            EXPECT_EQ(error.kind(), Kind::forbidden);
            return std::string(error.what());
        }
        return std::nullopt;
    };
    EXPECT_NE(refused({}).value_or("").find("task.Settings"), std::string::npos);
    EXPECT_NE(refused({{"task", "Settings"}}).value_or("").find("task.Problem"), std::string::npos);
    // A class of that name in another module is another class.
    EXPECT_TRUE(refused({{"other", "Settings"}, {"task", "Problem"}}));
    EXPECT_FALSE(refused({{"task", "Settings"}, {"task", "Problem"}}));
    const PyTorchCheckpoint checkpoint(path, {{"task", "Settings"}, {"task", "Problem"}});
    ASSERT_EQ(checkpoint.records().size(), 1u);
    EXPECT_EQ(checkpoint.records()[0].name, "weight");
}

TEST(PyTorchCheckpoint, RefusesFilesThatAreNoZip) {
    TemporaryFolder folder;
    const struct {
        std::string bytes;
        Kind expected;
    } cases[] = {
        {"", Kind::malformed},
        {"garbage that is not a zip file", Kind::malformed},
        {std::string("PK\x03\x04", 4) + std::string(100, '\xff'), Kind::malformed},
        // The format before zips: a bare pickle of a magic number first.
        {std::string("\x80\x02\x8a\x0a\x6c\xfc\x9c\x46\xf9\x20\x6a\xa8\x50\x19.", 15),
         Kind::unsupported},
    };
    for (const auto& testCase : cases) {
        std::ofstream(folder / "model.bin", std::ios::binary | std::ios::trunc) << testCase.bytes;
        try {
            PyTorchCheckpoint checkpoint(folder / "model.bin");
            ADD_FAILURE() << "accepted";
        } catch (const CheckpointError& error) {
            EXPECT_EQ(error.kind(), testCase.expected) << error.what();
        }
    }
    try {
        PyTorchCheckpoint checkpoint(folder / "absent.bin");
        ADD_FAILURE() << "accepted";
    } catch (const CheckpointError& error) {
        EXPECT_EQ(error.kind(), Kind::unreadable) << error.what();
    }
}

// The archive's own records of a member's size are outside input too: a
// deflated storage of a few bytes whose directory claims 3 GB, as the
// pickle does, must not size a buffer.
TEST(PyTorchCheckpoint, DistrustsSizesTheArchiveDirectoryClaims) {
    TemporaryFolder folder;
    const std::int64_t claimed = 0x30000000;  // floats: 0xc0000000 bytes
    PickleBytes pickle = oneTensor("FloatStorage", "0", claimed, 0, {claimed}, {1});
    testing::writeZip(folder / "model.bin", withPickle(pickle, {{"0", floats(4)}}), true);
    std::string bytes = testing::fileBytes(folder / "model.bin");
    const std::string member = "archive/data/0";
    const auto claim = [&](std::size_t at) { std::memcpy(bytes.data() + at, "\0\0\0\xc0", 4); };
    for (std::size_t at = 0; (at = bytes.find(member, at)) != std::string::npos;
         at += member.size()) {
        if (at >= 30 && bytes.compare(at - 30, 4, "PK\x03\x04") == 0) claim(at - 30 + 22);
        if (at >= 46 && bytes.compare(at - 46, 4, "PK\x01\x02") == 0) claim(at - 46 + 24);
    }
    std::ofstream(folder / "model.bin", std::ios::binary | std::ios::trunc) << bytes;
    try {
        PyTorchCheckpoint checkpoint(folder / "model.bin");
        ADD_FAILURE() << "accepted";
    } catch (const CheckpointError& error) {
        EXPECT_EQ(error.kind(), Kind::tooLarge) << error.what();
    }
}

TEST(PyTorchCheckpoint, ReadsTheWeightsInsideANemoTar) {
    TemporaryFolder folder;
    const at::Tensor weight = at::arange(6, at::kFloat).reshape({2, 3});
    testing::writePyTorchCheckpoint(folder / "weights.ckpt", {{"encoder.weight", weight}});
    const std::string zip = testing::fileBytes(folder / "weights.ckpt");
    const std::string tar = testing::tarEntry("./model_config.yaml", "sample_rate: 16000\n") +
                            testing::tarEntry("./model_weights.ckpt", zip) + testing::tarEnd();
    std::ofstream(folder / "model.nemo", std::ios::binary) << tar;

    const auto member = findTarMember(folder / "model.nemo", "model_weights.ckpt");
    ASSERT_TRUE(member);
    EXPECT_EQ(member->size, zip.size());
    PyTorchCheckpoint checkpoint(folder / "model.nemo", member->offset, member->size);
    EXPECT_TRUE(at::equal(checkpoint.read("encoder.weight"), weight));
    const auto config = findTarMember(folder / "model.nemo", "model_config.yaml");
    ASSERT_TRUE(config);
    EXPECT_EQ(tar.substr(config->offset, config->size), "sample_rate: 16000\n");
    EXPECT_FALSE(findTarMember(folder / "model.nemo", "absent.ckpt"));
}

TEST(TarMembers, FindsLongNamesAndRefusesDamagedArchives) {
    const auto bytes = [](const std::string& text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    const std::string longName = std::string(120, 'd') + "/model_weights.ckpt";
    const std::string gnu = testing::tarEntry("././@LongLink", longName + '\0', 'L') +
                            testing::tarEntry("truncated-name", "weights") + testing::tarEnd();
    const auto found = findTarMember(bytes(gnu), longName, "a.nemo");
    ASSERT_TRUE(found);
    EXPECT_EQ(gnu.substr(found->offset, found->size), "weights");
    const std::string pax =
        testing::tarEntry("PaxHeaders/x", "28 path=./deep/weights.ckpt\n", 'x') +
        testing::tarEntry("short", "pax") + testing::tarEnd();
    const auto viaPax = findTarMember(bytes(pax), "deep/weights.ckpt", "a.nemo");
    ASSERT_TRUE(viaPax);
    EXPECT_EQ(pax.substr(viaPax->offset, viaPax->size), "pax");
    const std::string gnuTimes =
        testing::tarEntry("model_weights.ckpt", "gnu", '0', true) + testing::tarEnd();
    const auto viaGnu = findTarMember(bytes(gnuTimes), "model_weights.ckpt", "a.nemo");
    ASSERT_TRUE(viaGnu);
    EXPECT_EQ(gnuTimes.substr(viaGnu->offset, viaGnu->size), "gnu");
    // A name that would climb out is only ever compared, never a path.
    const std::string climbing =
        testing::tarEntry("../model_weights.ckpt", "x") + testing::tarEnd();
    EXPECT_FALSE(findTarMember(bytes(climbing), "model_weights.ckpt", "a.nemo"));

    std::string badSum = testing::tarEntry("model_weights.ckpt", "x") + testing::tarEnd();
    badSum[0] = 'M';
    std::string overlong = testing::tarEntry("model_weights.ckpt", std::string(600, 'x'));
    overlong.resize(700);
    const std::string twice = testing::tarEntry("model_weights.ckpt", "a") +
                              testing::tarEntry("./model_weights.ckpt", "b") + testing::tarEnd();
    const struct {
        const char* name;
        std::string archive;
        Kind expected;
    } refused[] = {
        {"bad checksum", badSum, Kind::malformed},
        {"member past the end", overlong, Kind::truncated},
        {"header cut short", std::string(300, 'a'), Kind::truncated},
        {"compressed", std::string("\x1f\x8b\x08\x00", 4) + std::string(600, '\0'),
         Kind::unsupported},
        {"two members of the name", twice, Kind::malformed},
    };
    for (const auto& testCase : refused) {
        SCOPED_TRACE(testCase.name);
        try {
            findTarMember(bytes(testCase.archive), "model_weights.ckpt", "a.nemo");
            ADD_FAILURE() << "accepted";
        } catch (const CheckpointError& error) {
            EXPECT_EQ(error.kind(), testCase.expected) << error.what();
        }
    }
}

}  // namespace
}  // namespace MLXCommon
