"""Writes a speaker-diarization repository in its publisher's format from
randomly initialised networks of the publisher's own package, and what that
package computes on one window, for the converter's reference test.

    python speakers_reference.py OUT

OUT gets segmentation/pytorch_model.bin, embedding/pytorch_model.bin and
plda/{xvec_transform,plda}.npz as the repository lays them out, and
reference.npz: the window, the speaker masks, the segmentation network's
log-probabilities, one embedding per mask and the PLDA features of random
embeddings. Test-only; never shipped.
"""

import sys
from pathlib import Path

import lightning
import numpy as np
import torch
from pyannote.audio.core.task import Problem, Resolution, Specifications
from pyannote.audio.models.embedding import WeSpeakerResNet34
from pyannote.audio.models.segmentation import PyanNet
from pyannote.audio.utils.vbx import vbx_setup


def save(model, path):
    # Saved as the training framework saves it, task settings included.
    trainer = lightning.Trainer(logger=False, enable_checkpointing=False, accelerator="cpu")
    trainer.strategy.connect(model)
    path.parent.mkdir(parents=True, exist_ok=True)
    trainer.save_checkpoint(str(path))


def randomise(model, generator):
    # Away from the initial values (unit norms, zero means), so that a
    # parameter read in the wrong place shows.
    with torch.no_grad():
        for name, value in model.state_dict().items():
            if not value.is_floating_point() or name.endswith(("window_", "n_")):
                continue
            if name.endswith("running_var"):
                value.copy_(0.5 + torch.rand(value.shape, generator=generator))
            elif name.endswith(("low_hz_", "band_hz_")):
                value.mul_(0.8 + 0.4 * torch.rand(value.shape, generator=generator))
            else:
                value.add_(0.1 * torch.randn(value.shape, generator=generator))


def main(out):
    out = Path(out)
    generator = torch.Generator().manual_seed(7)
    torch.manual_seed(7)

    segmentation = PyanNet(
        sincnet={"stride": 10},
        lstm={"hidden_size": 128, "num_layers": 4, "bidirectional": True,
              "monolithic": True, "dropout": 0.0},
        linear={"hidden_size": 128, "num_layers": 2},
    )
    segmentation.specifications = Specifications(
        problem=Problem.MONO_LABEL_CLASSIFICATION, resolution=Resolution.FRAME,
        duration=10.0, classes=["speaker#1", "speaker#2", "speaker#3"],
        powerset_max_classes=2, permutation_invariant=True)
    segmentation.build()
    randomise(segmentation, generator)
    segmentation.eval()
    save(segmentation, out / "segmentation" / "pytorch_model.bin")

    embedding = WeSpeakerResNet34()
    embedding.specifications = Specifications(
        problem=Problem.REPRESENTATION, resolution=Resolution.CHUNK, duration=10.0)
    randomise(embedding, generator)
    embedding.eval()
    save(embedding, out / "embedding" / "pytorch_model.bin")

    rng = np.random.default_rng(7)
    (out / "plda").mkdir(parents=True, exist_ok=True)
    np.savez(out / "plda" / "xvec_transform.npz", mean1=rng.normal(size=256),
             mean2=rng.normal(size=128), lda=rng.normal(size=(256, 128)) / 16)
    q, _ = np.linalg.qr(rng.normal(size=(128, 128)))
    tr = q * rng.uniform(0.5, 2.0, size=128)
    np.savez(out / "plda" / "plda.npz", mu=rng.normal(size=128), tr=tr,
             psi=rng.uniform(0.1, 10.0, size=128))

    t = np.arange(160000) / 16000
    waveform = (0.3 * np.sin(2 * np.pi * 220 * t) * np.sin(2 * np.pi * 0.5 * t)
                + 0.05 * rng.normal(size=t.size)).astype(np.float32)
    masks = (rng.uniform(size=(3, 589)) < 0.6).astype(np.float32)
    x = torch.from_numpy(waveform)[None, None]
    with torch.inference_mode():
        log_probabilities = segmentation(x)[0].numpy()
        embeddings = embedding(x.repeat(3, 1, 1), weights=torch.from_numpy(masks)).numpy()

    xvec_tf, plda_tf, _ = vbx_setup(out / "plda" / "xvec_transform.npz",
                                    out / "plda" / "plda.npz")
    vectors = rng.normal(size=(10, 256)).astype(np.float32)
    features = plda_tf(xvec_tf(vectors), lda_dim=128)
    np.savez(out / "reference.npz", waveform=waveform, masks=masks,
             log_probabilities=log_probabilities.astype(np.float32),
             embeddings=embeddings.astype(np.float32), vectors=vectors,
             features=features.astype(np.float64))


if __name__ == "__main__":
    main(sys.argv[1])
