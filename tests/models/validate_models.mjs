// Runs the glTF working group's validator over every model in a folder and
// fails on any error it reports, so the shipped files open in every other
// tool. Usage: node validate_models.mjs FOLDER
import fs from 'fs';
import path from 'path';
import validator from 'gltf-validator';

const folder = process.argv[2];
const files = fs.readdirSync(folder).filter((f) => f.endsWith('.glb') || f.endsWith('.gltf')).sort();
if (files.length === 0) {
  console.error(`no models in ${folder}`);
  process.exit(1);
}
let failed = false;
for (const f of files) {
  const full = path.join(folder, f);
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(full)), {
    uri: f,
    externalResourceFunction: (uri) =>
      Promise.resolve(new Uint8Array(fs.readFileSync(path.join(folder, decodeURIComponent(uri))))),
  });
  const { numErrors, numWarnings } = report.issues;
  console.log(`${f}: ${numErrors} errors, ${numWarnings} warnings`);
  for (const m of report.issues.messages)
    if (m.severity <= 1) console.log(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} ${m.pointer || ''}: ${m.message}`);
  if (numErrors > 0) failed = true;
}
process.exit(failed ? 1 : 0);
