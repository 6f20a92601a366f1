import { decodePng } from "./harness.mjs";
import { readFileSync } from "node:fs";
const img = decodePng(readFileSync(process.argv[2]));
for (const [x, y] of JSON.parse(process.argv[3])) {
  const i = (y * img.width + x) * 4;
  console.log(x, y, img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]);
}
